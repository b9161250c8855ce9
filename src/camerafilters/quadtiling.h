// A quad at a camera's near clipping plane, sized to its view, showing a sample picture. Its
// material gets the quad's scale, the picture's aspect ratio and the picture-to-screen scale as
// shader properties, for a shader that tiles the picture over the quad.
#pragma once

#include <glm/glm.hpp>

#include "platform/render/Camera.h"
#include "platform/render/Material.h"

class quadtiling final : public Component {
public:
    TexturePtr Sample;
    MaterialPtr Quad;
    Ref<Camera> Cam;
    glm::vec3 DefaultScaling{0.0f};

    void ApplyUVTransformation();

protected:
    void OnFirstFrame() override;
};
