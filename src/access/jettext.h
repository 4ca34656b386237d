// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace velmora::access {

// Text as a Jet 4 file keeps it: UTF-16LE, or "compressed" when it starts with the bytes FF FE.
// Compressed text is runs of one byte per code unit (high byte 0) and of two bytes per code unit,
// taking turns, each run ended by a 0 byte; it starts with a one-byte run.
// Code units come back exactly as stored: surrogate pairs stay pairs, lone surrogates stay.
// Empty when the bytes cannot be such text: an odd byte count, a two-byte run cut in the middle of
// a code unit, or a marker with nothing after it.
std::optional<QString> decodeJetText(QByteArrayView bytes);

} // namespace velmora::access
