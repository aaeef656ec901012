// Every benchmark program says which build it measures: the figures of an ordinary, a
// profile-guided and a sanitizer build are not comparable.
#include <benchmark/benchmark.h>

namespace {

const bool registered = [] {
    benchmark::AddCustomContext("hf_build", HF_BUILD_DESCRIPTION);
    return true;
}();

}  // namespace
