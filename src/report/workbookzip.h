#pragma once

namespace velmora::report {

// The workbook's files are packed at zlib's fastest level (see workbookzip.cpp). Does nothing: the
// workbook writer calls it so that the linker keeps that unit in every program that writes one.
void packWorkbooksFast() noexcept;

} // namespace velmora::report
