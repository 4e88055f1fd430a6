/*
 * The kinds of procedural texture and the look-up that makes one from its keyword. A simulating
 * kind allocates and seeds its state in Init; its Control does nothing until that has succeeded,
 * then advances the state and uploads the picture through Output or Upload. Water and ripples run
 * on a grid of their own, which GridSampler stretches over the texture. Ripple controllers also
 * share one clock and one phase counter. Sprite sheets only switch tiles, and dirt is built and
 * uploaded once, by its Init.
 */
#include "TextureControllers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "COzmTexture.h"
#include "COzmTextureBasic.h"
#include "OzmImage.h"
#include "OzmKeywordValue.h"
#include "Scalar.h"
#include "WinRuntimeExtras.h"

// Nonzero lets water, waves and ripples disturb one random cell per step. It is read at each step,
// so a change takes effect at once.
int enablerandomimpulses = 1;
int filterwater = 1;
int lowqualityblur2 = 1;
// Source of the dirt settings. While it is null, dirt textures use the fixed values in
// DirtyTextureController::Init.
bool (*OzmGetAreaDirt)(int kind, OzmDirtParameters* out) = nullptr;
// Starts at -1 so that the first step brings the counter to 0, the phase that fills the upper
// half.
int PellocTextureController::s_nCounter = -1;
float PellocTextureController::s_fTime = 0.0f;

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.2831853f;
// Longest time step for water and waves. Both step explicitly from the old state, which grows
// unstable when one slow frame is taken as a single large step.
constexpr float kMaxStep = 0.04f;
constexpr float kPellocPeriod = 0.03f;
constexpr int kMaxOctaves = 16;
// The ring constants.
constexpr float kRingAmplitude = 0.03f;
constexpr float kRingFrequency1 = 60.0f;
constexpr float kRingFrequency2 = 25.0f;
constexpr float kRingSpeed = 1.0f;

template <typename T>
T* NewArray(int count, T fill) {
    T* array = new T[static_cast<size_t>(count)];
    std::fill(array, array + count, fill);
    return array;
}

// Clamps and cuts the fraction: 127.9 gives 127. The negated test sends a value that is no number
// to 0.
unsigned char TextureControllersToByte(float v) {
    if (!(v > 0.0f))
        return 0;
    return v >= 255.0f ? 255 : static_cast<unsigned char>(v);
}

// A grid side from the text: positive and at most the cap, else unchanged.
void ReadGridSide(char* arg, int& side) {
    // Starting from 0 means a line that yields no number leaves the side alone. Sides from the
    // text thus stay between 1 and the cap, which the grid loops need because they take remainders
    // by them.
    int value = 0;
    OzmReadIntValue(arg, value);
    if (value > 0 && value <= TextureController::kMaxGrid)
        side = value;
}

// Wrapped into [0, period): a phase or a time that has run past it.
float Wrapped(float value, float period) {
    // Only values past the end wrap: 2.3 with period 1 gives 0.3, but a negative value, an
    // infinity or no number gives 0.
    if (!(value >= 0.0f) || !std::isfinite(value))
        return 0.0f;
    return value >= period ? std::fmod(value, period) : value;
}

// An angle turned by step: one full turn is taken off once it passes a full
// turn; a negative step turns it the other way. A value that is no number
// starts again from 0.
float Turned(float angle, float step) {
    float turned = angle + step;
    if (!std::isfinite(turned))
        return 0.0f;
    if (turned > kTwoPi)
        turned -= kTwoPi;
    return turned;
}

// The octave count for n noise texels: the smallest k + 1 with n < 4 x 2^(k+1).
int OctaveCount(int n) {
    // For n = 64 the limits 8, 16, 32 and 64 are not above n but 128 is, so k stops at 4 and five
    // octaves come back, of sizes 4, 8, 16, 32 and 64.
    int k = 0;
    while (k + 1 < kMaxOctaves && !(n < (4 << (k + 1))))
        ++k;
    return k + 1;
}

// n x n texels of octave noise; each octave from make(octave size, amplitude).
template <typename Make>
void BuildNoise(unsigned char* image, int n, Make make) {
    // Octave k has size 4 x 2^k and amplitude 1 / 2^k, so finer detail weighs less. The octave
    // images are needed only while the texels are summed and are freed here.
    const int count = OctaveCount(n);
    unsigned char* octaves[kMaxOctaves] = {};
    for (int k = 0; k < count; ++k)
        octaves[k] = make(4 << k, 1.0f / static_cast<float>(1 << k));
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            image[static_cast<size_t>(j) * n + i] = ImageGetPerlinPixel(octaves, j, i, 4, count, n);
    for (int k = 0; k < count; ++k)
        delete[] octaves[k];
}

template <typename T>
TextureController* Make(COzmTextureBasic* texture) {
    return new T(texture);
}

struct ControllerKind {
    const char* word;
    TextureController* (*make)(COzmTextureBasic*);
};

// Words matched exactly by NewTextureController. The dirt words are kept apart because their
// constructor also takes a kind number.
const ControllerKind kKinds[] = {
    {"water", Make<WaterTextureController>},   {"life", Make<LifeTextureController>},
    {"perlin", Make<PerlinTextureController>}, {"pelloc", Make<PellocTextureController>},
    {"wave", Make<WaveTextureController>},     {"cycle", Make<CycleTIDTextureController>},
    {"random", Make<RandomTextureController>}, {"ringtexdistort", Make<RingDistortTextureController>},
};

// The position in this list is the kind number that later reaches OzmGetAreaDirt.
const char* const kDirtKinds[] = {"dirty", "dirty2", "dirty3"};

}  // namespace

// Works out cells and weights once per Init, so that sampling a texel each update needs no
// divisions. Rows are stored already multiplied by the grid width, so row plus column is an index
// into the grid.
void GridSampler::Build(int gridWidth, int gridHeight, int width, int height) {
    // fy = y x grid height / height; the rows int(fy - 0.5) and the next
    // (wrapping), weighted by fy - row; the same across.
    auto axis = [](int grid, int size, int stride, std::vector<int>& cells, std::vector<float>& shares) {
        cells.assign(static_cast<size_t>(size) * 2, 0);
        shares.assign(static_cast<size_t>(size), 0.0f);
        for (int i = 0; i < size; ++i) {
            const float f = static_cast<float>(i) * static_cast<float>(grid) / static_cast<float>(size);
            // With 64 cells over 256 texels, texel 10 has f = 2.5: cells 2 and 3, share 0.5. For f
            // below 0.5 the cast cuts towards zero, so the first cell is 0 and not -1.
            const int first = static_cast<int>(f - 0.5f);
            cells[2 * static_cast<size_t>(i)] = first * stride;
            // The last cell's neighbour is cell 0, which lets the stretched picture tile without a
            // seam.
            cells[2 * static_cast<size_t>(i) + 1] = ((first + 1) % grid) * stride;
            shares[static_cast<size_t>(i)] = f - static_cast<float>(first);
        }
    };
    axis(gridHeight, height, gridWidth, m_Rows, m_RowShare);
    axis(gridWidth, width, 1, m_Columns, m_ColumnShare);
}

// Returns a new controller, or null for an unknown word. The flag is written only for dirt, so the
// caller has to clear it beforehand.
TextureController* NewTextureController(const char* word, COzmTextureBasic* texture, bool* threeD) {
    for (int kind = 0; kind < 3; ++kind) {
        if (std::strcmp(word, kDirtKinds[kind]) == 0) {
            *threeD = true;
            return new DirtyTextureController(texture, kind);
        }
    }
    for (const ControllerKind& k : kKinds)
        if (std::strcmp(word, k.word) == 0)
            return k.make(texture);
    return nullptr;
}

// Water.

WaterTextureController::~WaterTextureController() {
    Release();
}

// The pointers must go back to null: Init can stop right after this, and Control takes a null
// height grid to mean there is nothing to run.
void WaterTextureController::Release() {
    delete[] m_pHeights;
    delete[] m_pNewHeights;
    delete[] m_pVelocities;
    delete[] m_pImage;
    delete[] m_pImage2;
    m_pHeights = m_pNewHeights = m_pVelocities = nullptr;
    m_pImage = m_pImage2 = nullptr;
}

// The grid sides have to be read before Init, because the grids are allocated from them and
// Simulate indexes by them.
void WaterTextureController::ParseField(char* line) {
    if (char* arg = OzmKeywordArgument(line, "waterwidth"))
        ReadGridSide(arg, m_nGridWidth);
    else if (char* arg = OzmKeywordArgument(line, "waterheight"))
        ReadGridSide(arg, m_nGridHeight);
    else if (char* arg = OzmKeywordArgument(line, "forcecyclespeed"))
        OzmReadFloatValue(arg, m_fForceCycleSpeed);
    else if (char* arg = OzmKeywordArgument(line, "anglecyclespeed"))
        OzmReadFloatValue(arg, m_fDirectionCycleSpeed);
    else
        TextureController::ParseField(line);
}

void WaterTextureController::Init() {
    m_nFrameParity = 0;
    Release();
    RecordSize();
    const int texels = Width() * Height();
    if (ImageBytes() == 0)
        return;
    PrepareOutput();
    const int cells = m_nGridWidth * m_nGridHeight;
    // 127 is the level of still water; Simulate works on the difference from it.
    m_pHeights = NewArray(cells, 127.0f);
    m_pNewHeights = NewArray(cells, 127.0f);
    m_pVelocities = NewArray(cells, 0.0f);
    m_pImage = NewArray<unsigned char>(texels, 127);
    m_pImage2 = NewArray<unsigned char>(texels, 127);
    m_Sampler.Build(m_nGridWidth, m_nGridHeight, Width(), Height());
    m_fForceAngle = 0.0f;
    m_fDirectionAngle = 0.0f;
}

// Treats the grid as masses joined by springs: each cell is pulled towards its eight neighbours
// and slowed by a small share of its own velocity. Results go to a second grid so that all cells
// see the same old heights.
void WaterTextureController::Simulate(float dt) {
    const int gw = m_nGridWidth, gh = m_nGridHeight;
    // Dividing by 57.295776 turns degrees into radians, so a cycle speed of 90 is a quarter turn
    // per unit of dt.
    m_fForceAngle = Turned(m_fForceAngle, m_fForceCycleSpeed * dt / 57.295776f);
    m_fDirectionAngle = Turned(m_fDirectionAngle, m_fDirectionCycleSpeed * dt / 57.295776f);
    // Lies between -0.05 and 0.45, which keeps the four corner weights between 0.05 and 0.95 and
    // so positive.
    const float amp = cosineLUT(m_fForceAngle) * 0.25f + 0.2f;
    const float a = cosineLUT(m_fDirectionAngle);
    const float c1 = cosineLUT(a - kPi / 4.0f) * amp + 0.5f;
    const float c2 = cosineLUT(a - 3.0f * kPi / 4.0f) * amp + 0.5f;
    const float c3 = cosineLUT(a - 5.0f * kPi / 4.0f) * amp + 0.5f;
    const float c4 = cosineLUT(a - 7.0f * kPi / 4.0f) * amp + 0.5f;
    const float kernel[3][3] = {{c1, 1.0f, c2}, {1.0f, 0.0f, 1.0f}, {c4, 1.0f, c3}};
    for (int r = 0; r < gh; ++r) {
        for (int c = 0; c < gw; ++c) {
            const int at = r * gw + c;
            const float h = m_pHeights[at] - 127.0f;
            const float v = m_pVelocities[at];
            float s = -0.025f * v;
            for (int dy = -1; dy <= 1; ++dy) {
                // Adding the side before the remainder keeps the index from going negative: row -1
                // becomes the last row, so waves leave one edge and enter at the opposite one.
                const int row = (r + dy + gh) % gh;
                for (int dx = -1; dx <= 1; ++dx) {
                    const float weight = kernel[dy + 1][dx + 1];
                    if (weight != 0.0f)
                        s += weight * ((m_pHeights[row * gw + (c + dx + gw) % gw] - 127.0f) - h);
                }
            }
            m_pVelocities[at] = v + dt * s;
            // Uses v from before the update: the acceleration already has its own term, half s
            // times dt squared.
            m_pNewHeights[at] = dt * v + h + s * 0.5f * dt * dt;
        }
    }
    // The kick goes into the velocity after the new heights were worked out, so it first shows in
    // the next step.
    if (enablerandomimpulses != 0) {
        const int row = rand_wincompatible() % gh;
        const int column = rand_wincompatible() % gw;
        m_pVelocities[row * gw + column] += static_cast<float>(rand_wincompatible() % 127);
    }
    // Puts the still level back and limits the swing. A cell that hits a limit also loses its
    // velocity, or it would go on pushing against the limit.
    for (int i = 0; i < gw * gh; ++i) {
        const float h = m_pNewHeights[i] + 127.0f;
        m_pHeights[i] = std::min(std::max(h, 40.0f), 215.0f);
        if (!(h >= 40.0f && h <= 215.0f))
            m_pVelocities[i] = 0.0f;
    }
}

void WaterTextureController::Resample() {
    const int w = Width(), h = Height();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            m_pImage[y * w + x] = TextureControllersToByte(m_Sampler.Sample(m_pHeights, y, x));
}

void WaterTextureController::Control() {
    if (m_pHeights == nullptr || !SizeKept() || !TakeFrame())
        return;
    // Runs on every second claimed frame: 0 simulates and becomes 1, 1 is skipped and becomes 2,
    // and 2 counts as even and starts over.
    if ((m_nFrameParity & 1) != 0) {
        ++m_nFrameParity;
        return;
    }
    m_nFrameParity = 0;
    // The cap comes before the speed factor, so a speed above 1 can still give a step longer than
    // the cap.
    Simulate(std::min(DeltaT, kMaxStep) * m_fSpeed);
    Resample();
    if (filterwater != 0 && lowqualityblur2 != 0)
        ImageLowpassLowQualityBlur2(m_pImage, Width(), Height());
    // A texture of one byte per texel can take the heights as they are, without channel scales or
    // distortion.
    if (BytesPerPixel() == 1)
        Upload(m_pImage);
    else
        Output(m_pImage);
    ++m_nFrameParity;
}

// Waves.

WaveTextureController::~WaveTextureController() {
    Release();
}

void WaveTextureController::Release() {
    delete[] m_pCurrent;
    delete[] m_pPrevious;
    delete[] m_pBytes;
    m_pCurrent = m_pPrevious = nullptr;
    m_pBytes = nullptr;
}

void WaveTextureController::Init() {
    Release();
    RecordSize();
    const int texels = Width() * Height();
    if (ImageBytes() == 0)
        return;
    PrepareOutput();
    // A flat past and a random present: the difference between them is the motion the waves start
    // with.
    m_pPrevious = NewArray(texels, 127.0f);
    m_pCurrent = new float[static_cast<size_t>(texels)];
    for (int i = 0; i < texels; ++i)
        m_pCurrent[i] = static_cast<float>(rand_wincompatible() % 256);
    m_pBytes = new unsigned char[static_cast<size_t>(texels)];
}

// Steps the wave equation without storing velocities: the next height is twice the current one
// minus the previous one, plus c times the pull of the four neighbours.
void WaveTextureController::Control() {
    if (m_pCurrent == nullptr || !SizeKept() || !TakeFrame())
        return;
    const int w = Width(), h = Height();
    const float step = std::min(DeltaT, kMaxStep);
    const float c = step * step;
    for (int y = 0; y < h; ++y) {
        const int up = (y + h - 1) % h, down = (y + 1) % h;
        for (int x = 0; x < w; ++x) {
            const int left = (x + w - 1) % w, right = (x + 1) % w;
            const float around = m_pCurrent[up * w + x] + m_pCurrent[down * w + x] +
                                 m_pCurrent[y * w + left] + m_pCurrent[y * w + right];
            // The new height may overwrite the previous one in place, since no other cell reads
            // it; the neighbours come from m_pCurrent, which the loop leaves alone.
            float& previous = m_pPrevious[y * w + x];
            previous = c * around + (2.0f - 4.0f * c) * m_pCurrent[y * w + x] - previous;
        }
    }
    // m_pCurrent now holds the new heights and m_pPrevious those they came from.
    std::swap(m_pCurrent, m_pPrevious);
    if (enablerandomimpulses != 0) {
        const int row = rand_wincompatible() % h;
        const int column = rand_wincompatible() % w;
        // The next step subtracts the previous height, so a kick of 20 here makes this cell's next
        // height 20 lower before clamping.
        m_pPrevious[row * w + column] += static_cast<float>(rand_wincompatible() % 32);
    }
    for (int i = 0; i < w * h; ++i) {
        m_pCurrent[i] = std::min(std::max(m_pCurrent[i], 40.0f), 215.0f);
        // A value that is no number passes through min and max unchanged and is the only one
        // unequal to itself. It is set to the still level before the byte cast and before it can
        // spread to neighbours.
        if (m_pCurrent[i] != m_pCurrent[i])
            m_pCurrent[i] = 127.0f;
        m_pBytes[i] = static_cast<unsigned char>(m_pCurrent[i]);
    }
    Output(m_pBytes);
}

// Cellular pattern.

LifeTextureController::~LifeTextureController() {
    Release();
}

void LifeTextureController::Release() {
    delete[] m_pCells;
    delete[] m_pSnapshot;
    m_pCells = m_pSnapshot = nullptr;
}

void LifeTextureController::Init() {
    Release();
    RecordSize();
    const int bytes = ImageBytes();
    // Cells are whole texels of four bytes. Past this test the texture pointer is known to be set,
    // because RecordSize gives 0 bytes per pixel without one.
    if (BytesPerPixel() != 4 || bytes == 0)
        return;
    m_pCells = new unsigned char[static_cast<size_t>(bytes)];
    m_pSnapshot = new unsigned char[static_cast<size_t>(bytes)];
    for (int i = 0; i < bytes; i += 4) {
        // True for remainders 61 to 99, so about 39 cells in 100 start alive. A nonzero first byte
        // is what marks a live cell.
        const bool alive = rand_wincompatible() % 100 > 60;
        const unsigned char texel[4] = {static_cast<unsigned char>(alive ? 255 : 0), 0, 0, 255};
        std::memcpy(m_pCells + i, texel, 4);
    }
    // Puts the starting pattern into the texture's own image too, unless that image is compressed
    // and so not laid out as texels.
    if (m_pTexture->m_pImage != nullptr && m_pTexture->m_nCompressedSize == 0)
        std::memcpy(m_pTexture->m_pImage, m_pCells, static_cast<size_t>(bytes));
}

void LifeTextureController::Control() {
    // Uses the frame stamp directly instead of TakeFrame, because a generation has to last at
    // least five frames.
    if (m_pCells == nullptr || !SizeKept() || texcurrentframe - m_nFrameStamp < 5)
        return;
    m_nFrameStamp = texcurrentframe;
    const int w = Width(), h = Height();
    // Neighbours are counted in this copy; counting in m_pCells would mix cells of the new
    // generation with the old.
    std::memcpy(m_pSnapshot, m_pCells, static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int neighbours = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if ((dy != 0 || dx != 0) &&
                        m_pSnapshot[(((y + dy + h) % h) * w + (x + dx + w) % w) * 4] != 0)
                        ++neighbours;
            const unsigned char* was = m_pSnapshot + (y * w + x) * 4;
            unsigned char* cell = m_pCells + (y * w + x) * 4;
            const bool alive = was[0] != 0;
            // Conway's rule: a live cell stays with two or three neighbours, and a dead one comes
            // alive with exactly three.
            const bool next = alive ? neighbours == 2 || neighbours == 3 : neighbours == 3;
            if (next) {
                // The third byte serves as memory. It climbs by 4 per generation while the cell
                // lives, up to 255; at death it is set to 128 and then falls by 4, reaching 0
                // after 32 more generations.
                const unsigned char u = static_cast<unsigned char>(std::min(was[2] + 4, 255));
                cell[0] = 255;
                cell[1] = u;
                cell[2] = u;
            } else {
                cell[0] = 0;
                cell[1] = 0;
                cell[2] = static_cast<unsigned char>(alive ? 128 : std::max(was[2] - 4, 0));
            }
            cell[3] = 255;
        }
    }
    Upload(m_pCells);
}

// Drifting noise.

PerlinTextureController::~PerlinTextureController() {
    Release();
}

void PerlinTextureController::Release() {
    delete[] m_pFrom;
    delete[] m_pTo;
    delete[] m_pBlended;
    m_pFrom = m_pTo = m_pBlended = nullptr;
}

void PerlinTextureController::BuildPerlinImage(unsigned char* image, int n) {
    BuildNoise(image, n, [](int size, float amplitude) { return ImageBuildPerlin(size, amplitude); });
}

void PerlinTextureController::Init() {
    Release();
    RecordSize();
    const int n = Width();
    // The noise is square: other shapes are refused.
    if (ImageBytes() == 0 || Height() != n)
        return;
    PrepareOutput();
    m_fBlend = 0.0f;
    m_pFrom = new unsigned char[static_cast<size_t>(n) * n];
    m_pTo = new unsigned char[static_cast<size_t>(n) * n];
    m_pBlended = new unsigned char[static_cast<size_t>(n) * n];
    BuildPerlinImage(m_pFrom, n);
    BuildPerlinImage(m_pTo, n);
}

// Fades from one noise image to the next, a full fade taking a quarter of a DeltaT unit, and
// builds a new target when the fade is over.
void PerlinTextureController::Control() {
    if (m_pFrom == nullptr || !SizeKept() || !TakeFrame())
        return;
    const int n = Width();
    m_fBlend += DeltaT * 4.0f;
    if (m_fBlend > 1.0f) {
        // The old target has to become the start before it is rebuilt: a finished fade shows the
        // target, so the picture carries on without a jump. A blend of 1.1 goes on at 0.1.
        std::memcpy(m_pFrom, m_pTo, static_cast<size_t>(n) * n);
        BuildPerlinImage(m_pTo, n);
        m_fBlend = Wrapped(m_fBlend, 1.0f);
    } else if (!(m_fBlend >= 0.0f)) {
        m_fBlend = 0.0f;
    }
    for (int i = 0; i < n * n; ++i)
        m_pBlended[i] = static_cast<unsigned char>(
            static_cast<int>(m_pTo[i] * m_fBlend + m_pFrom[i] * (1.0f - m_fBlend)));
    Output(m_pBlended);
}

// Ripples.

PellocTextureController::PellocTextureController(COzmTextureBasic* texture) : TextureController(texture) {
    // With the base class's 0, an update in texture frame 0 would be taken for one already done.
    m_nFrameStamp = -1;
}

PellocTextureController::~PellocTextureController() {
    Release();
}

void PellocTextureController::Release() {
    delete[] m_pNew;
    delete[] m_pCurrent;
    delete[] m_pPrevious;
    delete[] m_pOutput;
    m_pNew = m_pCurrent = m_pPrevious = nullptr;
    m_pOutput = nullptr;
}

void PellocTextureController::ParseField(char* line) {
    if (char* arg = OzmKeywordArgument(line, "pellocwidth"))
        ReadGridSide(arg, m_nGridWidth);
    else if (char* arg = OzmKeywordArgument(line, "pellocheight"))
        ReadGridSide(arg, m_nGridHeight);
    else
        TextureController::ParseField(line);
}

void PellocTextureController::Init() {
    Release();
    RecordSize();
    if (ImageBytes() == 0)
        return;
    PrepareOutput();
    const int gw = m_nGridWidth, gh = m_nGridHeight;
    m_fBlend = 0.0f;
    m_pNew = NewArray(gw * gh, 0.0f);
    m_pPrevious = NewArray(gw * gh, 0.0f);
    m_pCurrent = new float[static_cast<size_t>(gw) * gh];
    for (int row = 0; row < gh; ++row) {
        for (int column = 0; column < gw; ++column) {
            const float gx = static_cast<float>(column) / static_cast<float>(gw) * 2.0f - 1.0f;
            const float gy = static_cast<float>(row) / static_cast<float>(gh) * 2.0f - 1.0f;
            // A ring around the middle: 0 at the centre, 127 halfway to the edge, 0 at the edge
            // and about -122 in the far corner, where the distance is above 1.
            m_pCurrent[row * gw + column] = sineLUT((1.0f - std::sqrt(gx * gx + gy * gy)) * kPi) * 127.0f;
        }
    }
    m_pOutput = NewArray<unsigned char>(Width() * Height(), 127);
    m_Sampler.Build(gw, gh, Width(), Height());
    // Two steps leave a simulated state in both m_pPrevious and m_pCurrent, so the first blend
    // does not begin at the bare sine shape.
    BuildPellocImage();
    BuildPellocImage();
}

// One ripple step: half the sum of the four neighbours minus the cell's own height two states
// back. Heights here are centred on 0, unlike those of the water.
void PellocTextureController::BuildPellocImage() {
    if (m_pCurrent == nullptr)
        return;
    const int gw = m_nGridWidth, gh = m_nGridHeight;
    const int chosenColumn = rand_wincompatible() % gw;
    const int chosenRow = rand_wincompatible() % gh;
    for (int row = 0; row < gh; ++row) {
        for (int column = 0; column < gw; ++column) {
            const float around =
                m_pCurrent[((row + gh - 1) % gh) * gw + column] + m_pCurrent[((row + 1) % gh) * gw + column] +
                m_pCurrent[row * gw + (column + gw - 1) % gw] + m_pCurrent[row * gw + (column + 1) % gw];
            float e = around * 0.5f - m_pPrevious[row * gw + column];
            if (row == chosenRow && column == chosenColumn && enablerandomimpulses != 0)
                e += static_cast<float>(rand_wincompatible() % 256 - 128);
            // Limits the height to -127 to 128, so that adding 127 for display fits a byte: 200 is
            // capped to 128 and -300 to -127.
            const float capped = std::min(e + 127.0f, 255.0f);
            m_pNew[row * gw + column] = capped > 0.0f ? capped - 127.0f : -127.0f;
        }
    }
    // Rotates the three grids instead of copying: the oldest state becomes scratch space for the
    // next step.
    float* oldPrevious = m_pPrevious;
    m_pPrevious = m_pCurrent;
    m_pCurrent = m_pNew;
    m_pNew = oldPrevious;
}

void PellocTextureController::Control() {
    if (m_pCurrent == nullptr || !SizeKept())
        return;
    // The clock is static, so the calls of all ripple textures add to it, and the one that takes
    // it past the period does the work.
    s_fTime += DeltaT;
    if (!(s_fTime > kPellocPeriod))
        return;
    s_fTime = Wrapped(s_fTime, kPellocPeriod);
    if (!TakeFrame())
        return;
    // Splits an update into three phases to spread its cost: 0 moves the blend and fills the upper
    // half, 1 fills the lower half, 2 uploads. Only the last one changes what is seen.
    s_nCounter = (s_nCounter + 1) % 3;
    const int w = Width(), h = Height();
    if (s_nCounter == 0) {
        m_fBlend += DeltaT * m_fSpeed * 1.5f;
        if (m_fBlend > 1.0f) {
            BuildPellocImage();
            const float rest = Wrapped(m_fBlend, 1.0f);
            // A remainder of exactly 0, as from a blend of 2, is shown as 1: the newest state in
            // full instead of the one before it.
            m_fBlend = rest == 0.0f ? 1.0f : rest;
        } else if (!(m_fBlend >= 0.0f)) {
            m_fBlend = 0.0f;
        }
    }
    if (s_nCounter == 0 || s_nCounter == 1) {
        const int first = s_nCounter == 0 ? 0 : h / 2;
        const int last = s_nCounter == 0 ? h / 2 : h;
        for (int y = first; y < last; ++y)
            for (int x = 0; x < w; ++x)
                m_pOutput[y * w + x] = TextureControllersToByte(
                    m_fBlend * m_Sampler.Sample(m_pCurrent, y, x) +
                    (1.0f - m_fBlend) * m_Sampler.Sample(m_pPrevious, y, x) + 127.0f);
        return;
    }
    // Bump maps take the plain heights, without channel scales or distortion.
    if (m_pTexture->IsBumpMap())
        Upload(m_pOutput);
    else
        Output(m_pOutput);
}

// Sprite-sheet cycling.

void CycleTIDTextureController::ParseField(char* line) {
    if (char* arg = OzmKeywordArgument(line, "fps")) {
        float fps = 0.0f;
        OzmReadFloatValue(arg, fps);
        // Zero, negative and infinite rates are refused and the old one kept, which keeps 1 /
        // m_fFPS usable. The line still counts as handled.
        if (fps > 0.0f && std::isfinite(fps))
            m_fFPS = fps;
        return;
    }
    TextureController::ParseField(line);
}

void CycleTIDTextureController::Control() {
    if (!TakeFrame())
        return;
    m_fTime += DeltaT;
    if (!(m_fFPS > 0.0f) || !(m_fTime > 1.0f / m_fFPS))
        return;
    // Time past the due moment is dropped, so at most one tile passes per frame: at 10 fps and
    // steps of 0.04 the tile changes on every third frame.
    m_fTime = 0.0f;
    const int tiles = m_pTexture->GetNumX() * m_pTexture->GetNumY();
    // An empty sheet would make the remainder below divide by zero.
    if (tiles <= 0)
        return;
    m_nIndex = (m_nIndex + 1) % tiles;
    m_pTexture->IncrementTIDIndex(m_nIndex);
}

// Random static.

RandomTextureController::~RandomTextureController() {
    delete[] m_pNoise;
}

void RandomTextureController::Init() {
    delete[] m_pNoise;
    m_pNoise = nullptr;
    RecordSize();
    if (ImageBytes() == 0)
        return;
    PrepareOutput();
    // Left unfilled, because Control writes all of it before anything is uploaded.
    m_pNoise = new unsigned char[static_cast<size_t>(Width()) * Height()];
}

void RandomTextureController::Control() {
    if (m_pNoise == nullptr || !SizeKept() || !TakeFrame())
        return;
    const int texels = Width() * Height();
    for (int i = 0; i < texels; ++i)
        m_pNoise[i] = static_cast<unsigned char>(rand_wincompatible() & 0xFF);
    Output(m_pNoise);
}

// Rings.

RingDistortTextureController::~RingDistortTextureController() {
    delete[] m_pImage;
}

void RingDistortTextureController::Init() {
    m_fPhase = 0.0f;
    delete[] m_pImage;
    m_pImage = nullptr;
    RecordSize();
    // Control writes four bytes per texel, so other formats get no buffer and stay idle.
    if (BytesPerPixel() != 4 || ImageBytes() == 0)
        return;
    m_pImage = new unsigned char[static_cast<size_t>(ImageBytes())];
}

void RingDistortTextureController::Control() {
    if (m_pImage == nullptr || !SizeKept() || !TakeFrame())
        return;
    const int w = Width(), h = Height();
    const float width = static_cast<float>(w);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Places the centre at 0: x = 63 in a width of 128 gives 0. Both axes divide by the
            // width, which keeps the rings round on a texture that is not square.
            const float dx = (static_cast<float>(x) + 1.0f) / width - 0.5f;
            const float dy = (static_cast<float>(y) + 1.0f) / width - 0.5f;
            const float r = std::sqrt(dx * dx + dy * dy);
            // One ring spans 2 pi / 60, about a tenth of the width. As the phase grows, the same
            // angle is met at a smaller radius, so the rings run inwards.
            const float g = cosineLUT(m_fPhase * kRingFrequency2 + kRingFrequency1 * r);
            // A small ripple around the middle of the byte range: from 119 to 135.
            const unsigned char value = TextureControllersToByte((g * kRingAmplitude + 0.5f) * 255.0f);
            unsigned char* texel = m_pImage + (static_cast<size_t>(y) * w + x) * 4;
            texel[0] = value;
            texel[1] = value;
            texel[2] = 255;
            texel[3] = 255;
        }
    }
    Upload(m_pImage);
    // Taking 2 pi off the phase removes 25 whole turns from the angle, so the wrap does not show.
    // That holds only while kRingFrequency2 is a whole number.
    m_fPhase = Wrapped(m_fPhase + kRingSpeed * DeltaT, kTwoPi);
}

// Dirt.

DirtyTextureController::~DirtyTextureController() {
    delete[] m_pVoxels;
}

void DirtyTextureController::Init() {
    OzmDirtParameters dirt;
    // Without a hook, an answer or a size, the dirt is a cube of side 16 with colour 0, which
    // makes all its bytes 0.
    if (OzmGetAreaDirt == nullptr || !OzmGetAreaDirt(m_nDirtKind, &dirt) || dirt.m_nSize == 0)
        Init(0, 16, 0, 0);
    else
        Init(dirt.m_nColour, dirt.m_nSize, dirt.m_nFormula, dirt.m_nFunction);
}

void DirtyTextureController::Init(int colour, int size, int formula, int function) {
    RecordSize();
    if (BytesPerPixel() != 4)
        return;
    if (size <= 0)
        size = 16;
    // At the largest side, 64, the voxels take 64 x 64 x 64 x 4 bytes, or one megabyte.
    size = std::min(size, kMaxDirtSize);
    m_nFormula = formula;
    // Resizes the texture itself to a cube, so that the upload below describes the voxels and not
    // the image it had before.
    m_pTexture->m_nWidth = size;
    m_pTexture->m_nHeight = size;
    m_pTexture->m_nDepth = size;
    // Colour 0x80402010 splits into 0x40, 0x20, 0x10 and, for the fourth byte, 0x80.
    const int channel[4] = {(colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF,
                            (colour >> 24) & 0xFF};
    const size_t plane = static_cast<size_t>(size) * size;
    unsigned char* planes[3] = {nullptr, nullptr, nullptr};
    if (function == 1) {
        const int range = std::max(channel[0], std::max(channel[1], channel[2]));
        for (unsigned char*& p : planes) {
            p = new unsigned char[plane];
            BuildNoise(p, size, [range](int octave, float amplitude) {
                return ImageBuildParameterPerlin(octave, amplitude, range, 0);
            });
        }
    }
    delete[] m_pVoxels;
    m_pVoxels = new unsigned char[plane * size * 4];
    unsigned char* out = m_pVoxels;
    for (int z = 0; z < size; ++z) {
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                // Adding one noise plane per pair of axes gives values that vary smoothly in all
                // three directions without building noise for the whole volume. Other functions
                // use an unrelated random byte per voxel.
                const int m = function == 1 ? planes[0][z * size + y] + planes[1][z * size + x] +
                                                  planes[2][y * size + x]
                                            : rand_wincompatible() & 0xFF;
                // The remainder keeps a channel below its colour value: 200 with channel 64 gives
                // 8. A channel of 0 stays 0, which also avoids dividing by zero.
                for (int c = 0; c < 4; ++c)
                    *out++ = static_cast<unsigned char>(channel[c] != 0 ? m % channel[c] : 0);
            }
        }
    }
    for (unsigned char* p : planes)
        delete[] p;
    // Records the size again, since the first record was made before the texture became a cube.
    RecordSize();
    // Sent as a full image and not as an update, because the dimensions have just changed.
    Upload(m_pVoxels, false);
}

// The voxels do not change after Init, so an update only marks the frame as used.
void DirtyTextureController::Control() {
    TakeFrame();
}
