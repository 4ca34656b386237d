// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Planted faults for the mutation study (bench/mutation.sh). VELMORA_MUTANT("name") is true only
// in a tree configured with VELMORA_MUTATION=ON, and there only while the environment variable
// VELMORA_MUTANT holds that name; everywhere else it is the constant false and the compiler drops
// the fault. Each name is listed, with what it breaks, in bench/mutation/mutants.txt.
#ifdef VELMORA_MUTATION
#include <cstdlib>
#include <cstring>

namespace velmora {

inline bool mutantActive(const char* name) noexcept {
    static const char* const active = std::getenv("VELMORA_MUTANT");
    return active != nullptr && std::strcmp(active, name) == 0;
}

} // namespace velmora

#define VELMORA_MUTANT(name) (::velmora::mutantActive(name))
#else
#define VELMORA_MUTANT(name) false
#endif
