// The match-date parser on any text, in the culture and zone of the backend's country: never a
// crash, and a text is accepted or refused the same whichever way zoneless dates are placed.
#include <cstdlib>

#include "FuzzSupport.h"
#include "platform/data/Dates.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Pinned, so that a finding reproduces on any machine.
    if (!SetTimeZone("America/Sao_Paulo") || !SetCurrentCulture("pt-BR")) {
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = AsText(data, size);
    const auto local = ParseMatchDate(text, ZonelessAs::Local);
    const auto utc = ParseMatchDate(text, ZonelessAs::Utc);
    KLO_FUZZ_CHECK(local.has_value() == utc.has_value());
    if (local) {
        KLO_FUZZ_CHECK(local->IsSet() && utc->IsSet());
        // What the screens do with a parsed date.
        KLO_FUZZ_CHECK(!FormatGeneralDateTime(*local).empty());
        KLO_FUZZ_CHECK(!FormatLocal(*local, "HH:mm").empty());
    }
    return 0;
}
