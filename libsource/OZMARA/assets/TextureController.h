#pragma once
// A procedural texture controller: rewrites the image of the texture it
// belongs to while the game runs. The texture's parameter text makes it
// ("proceduretype") and hands it every further line; the texture cache
// calls Init once the texture's image exists and Control whenever the
// texture is bound. Updates happen at most once per texture frame.
// Buffers are made by Init and kept, so that no frame allocates.
#include "List.h"

class COzmTextureBasic;

class TextureController {
public:
    // Largest simulation grid side and dirt size taken from the text.
    static constexpr int kMaxGrid = 1024;
    static constexpr int kMaxDirtSize = 64;

    explicit TextureController(COzmTextureBasic* texture);
    virtual ~TextureController();
    TextureController(const TextureController&) = delete;
    TextureController& operator=(const TextureController&) = delete;

    // One update (kinds below).
    virtual void Control() = 0;
    // Allocates and seeds; after the texture's image was built.
    virtual void Init() = 0;
    // One line of the texture's parameter text: the shared keywords.
    virtual void ParseField(char* line);
    virtual bool IsLinear() { return false; }
    // The texture's image moved by the height field; null (nothing done)
    // without a source image of a power-of-two size.
    virtual unsigned char* Distort(unsigned char* heights);
    // Copies the texture's current image into the source image.
    virtual void SetImage();
    // The height field as channel bytes into out (a new image the caller
    // deletes when out is null).
    unsigned char* Height2Channel(unsigned char* heights, unsigned char* out);

    COzmTextureBasic* GetTexture() const { return m_pTexture; }

    COzmTextureBasic* m_pTexture;
    int m_nFrameStamp = 0;
    int m_bDistort = 0;
    int m_bDistortAngle = 1;
    float m_fDistortionAmplitude = 5.0f;
    float m_fSpeed = 1.0f;
    List<float> m_pChannelScales;
    List<float> m_pChannelTranslations;
    unsigned char* m_pSourceImage = nullptr;

protected:
    // The texture's size as the last Init found it; Control works only while
    // the texture keeps it (a reload at another size waits for its Init).
    void RecordSize();
    bool SizeKept() const;
    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    int BytesPerPixel() const { return m_nBytesPerPixel; }
    // Width x height x bytes per pixel, or 0 when the texture's size cannot
    // hold an image.
    int ImageBytes() const;
    // True once per texture frame: records the frame.
    bool TakeFrame();
    // Makes the output buffers of the height-field kinds (and the source
    // image when distorting a power-of-two texture).
    void PrepareOutput();
    // Distorts or converts the height field and uploads the result.
    void Output(unsigned char* heights);
    // Hands the bytes to the texture's GL image.
    void Upload(unsigned char* image, bool sub = true);

    unsigned char* m_pDistorted = nullptr;
    unsigned char* m_pChannels = nullptr;
    int m_nSourceBytes = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nBytesPerPixel = 0;
};
