/*
 * Turns a tap into OnClickEvent and reports it handled.
 */
#include "matchui/ListNavigationButton.h"

bool ListNavigationButton::OnTap(const PointerEvent&) {
    OnClickEvent.Invoke();
    return true;
}
