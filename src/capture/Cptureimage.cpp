#include "capture/Cptureimage.h"

#include "platform/engine/Log.h"

void Cptureimage::CaptureOnclick() {
    // Taking, reviewing and saving the photo arrive with the capture flow; until then the
    // request is only noted.
    Log::Info("capture requested");
}
