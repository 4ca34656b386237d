// SPDX-License-Identifier: GPL-3.0-or-later
// What nearly every test program includes: Qt Test and the widgets it drives.
#include "widgets.h"
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
