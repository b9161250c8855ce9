/*
 * Turns a tap into CloseBigCard and reports it handled.
 */
#include "matchui/BigCardClose.h"

bool BigCardClose::OnTap(const PointerEvent&) {
    CloseBigCard.Invoke();
    return true;
}
