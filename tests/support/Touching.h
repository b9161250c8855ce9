// Taps for tests, the way a finger taps: at the object's visible centre, through the same hit
// test the screen's touches use, so that a covered button is noticed.
//
//   ASSERT_TRUE(TapOn(input, *engine.FindPath("Canvas/SaveButton")));
//   engine.Step();   // the tap is taken at the start of the next frame
#pragma once

#include <gtest/gtest.h>

#include "platform/input/Input.h"

// Queues a tap at the object's visible centre. Fails, naming what is there instead, when the
// hit test does not reach the object (or a part of it): the tap still goes to what is on top;
// and fails when the object lies wholly off the screen, where the tap touches nothing.
testing::AssertionResult TapOn(Input& input, SceneObject& object);
