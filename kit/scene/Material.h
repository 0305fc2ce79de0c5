#pragma once

#include <QColor>
#include <QImage>

#include <memory>

namespace kit::scene {

// How a texture is sampled when it is drawn smaller or larger than its pixels, and between mipmap
// levels; None for the mip filter means no mipmaps.
enum class FilterMode { None, Nearest, Linear };

// The look of a surface: its diffuse contents (an image when one is set, else a colour) and its
// specular colour. Shared by every geometry that uses it; set it up before it is drawn.
struct Material {
    QColor diffuseColor = Qt::white;
    QImage diffuseImage;
    QColor specularColor = Qt::black;
    FilterMode minificationFilter = FilterMode::Linear;
    FilterMode magnificationFilter = FilterMode::Linear;
    FilterMode mipFilter = FilterMode::None;

    bool hasDiffuseImage() const { return !diffuseImage.isNull(); }
};

using MaterialPtr = std::shared_ptr<Material>;

inline MaterialPtr makeMaterial() {
    return std::make_shared<Material>();
}

} // namespace kit::scene
