/*
 * Switches its object off without destroying it, so a later capture can show it again.
 */
#include "capture/BlinkingClose.h"

void BlinkingClose::Disablethis() {
    Object().SetActive(false);
}
