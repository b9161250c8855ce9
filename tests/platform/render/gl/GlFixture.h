// One headless device per test suite, on Mesa's llvmpipe, and picture helpers that compare with
// a tolerance: llvmpipe follows the host CPU, so pixels may differ by a step between machines.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <glm/glm.hpp>
#include <memory>
#include <sstream>

#include "platform/render/Texture.h"
#include "platform/render/desktop/gl/GlDevice.h"
#include "platform/render/desktop/gl/GlTarget.h"

class GlFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { device = std::make_unique<GlDevice>(); }
    static void TearDownTestSuite() { device.reset(); }
    // Without GL every test fails with the device's message, naming what to install.
    void SetUp() override { ASSERT_TRUE(device->Start()) << device->Error(); }

    static inline std::unique_ptr<GlDevice> device;
};

inline glm::vec4 Colour(const Texture& picture, int x, int y) {
    const Rgba p = picture.GetPixel(x, y);
    return glm::vec4(p.r, p.g, p.b, p.a) / 255.0f;
}

// Within 2.5 steps of 255 per channel.
inline ::testing::AssertionResult Near(const glm::vec4& seen, const glm::vec4& expected,
                                       float tolerance = 2.5f / 255.0f) {
    for (int c = 0; c < 4; ++c) {
        if (std::abs(seen[c] - expected[c]) > tolerance) {
            std::ostringstream text;
            text << "saw (" << seen.r * 255 << ", " << seen.g * 255 << ", " << seen.b * 255 << ", "
                 << seen.a * 255 << "), expected (" << expected.r * 255 << ", " << expected.g * 255
                 << ", " << expected.b * 255 << ", " << expected.a * 255 << ")";
            return ::testing::AssertionFailure() << text.str();
        }
    }
    return ::testing::AssertionSuccess();
}
