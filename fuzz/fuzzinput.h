// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace velmora::fuzz {

// Reads the fuzzer's bytes front to back.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool empty() const { return size_ == 0; }

    std::uint8_t byte() {
        if (size_ == 0) {
            return 0;
        }
        --size_;
        return *data_++;
    }

    int int32() {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            v = (v << 8) | byte();
        }
        int result = 0;
        std::memcpy(&result, &v, sizeof result);
        return result;
    }

    // Up to `units` UTF-16 code units, any of them: lone surrogates and NULs included.
    QString text(std::size_t units) {
        QString result;
        while (units-- > 0 && size_ >= 2) {
            const auto high = byte();
            const auto low = byte();
            result.append(QChar(static_cast<char16_t>((high << 8) | low)));
        }
        return result;
    }

    // The rest as UTF-16 code units.
    QString rest() { return text(size_ / 2); }

private:
    const std::uint8_t* data_;
    std::size_t size_;
};

// A broken property: the message goes to standard error and the fuzzer records the input.
#define FUZZ_ASSERT(condition, ...)                                                                                    \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "property broken: %s\n", #condition);                                                 \
            std::fprintf(stderr, __VA_ARGS__);                                                                         \
            std::fputc('\n', stderr);                                                                                  \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (false)

} // namespace velmora::fuzz
