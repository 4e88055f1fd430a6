#pragma once
// The material of one mesh part: textures, blending and shading. Its
// settings come with the material issue; a new material is neutral.

class Material {
public:
    Material() = default;
    virtual ~Material() {}
    Material(const Material&) = delete;
    Material& operator=(const Material&) = delete;
};
