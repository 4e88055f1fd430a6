/*
 * Answers wind queries from state that updateTimer moves on once per step: two noise fields that
 * fade into each other and a list of ageing point sources. A query picks a noise cell from the
 * position, scales the global wind by it, adds the pushes of the point sources and turns the
 * result by angles taken from the same noise. Queries change nothing, so a position gets the same
 * answer until the next step or a change of settings.
 */
#include "WindManager.h"

#include <cmath>

#include "Part.h"
#include "Quaternion.h"
#include "Scalar.h"
#include "WinRuntimeExtras.h"

namespace {

bool IsZero(const Vector& v) {
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

// (4 x |trunc(c)|) mod 16: the noise cell of a coordinate. Wrapping through
// fmod keeps the answer exact for coordinates beyond the int range; a
// coordinate that is not finite uses cell 0.
int NoiseCell(float c) {
    if (!std::isfinite(c))
        return 0;
    const double whole = std::trunc(std::fabs(static_cast<double>(c)));
    // The result is 0, 4, 8 or 12: -6.7 becomes 6, then 2, then cell 8. The pattern repeats every
    // 4 units and is mirrored at zero.
    return 4 * static_cast<int>(std::fmod(whole, 4.0));
}

}  // namespace

// The two pointers refer to arrays inside this object, so a plain copy would point into the
// original.
WindManager::WindManager() : m_pCurrentField(m_fNoiseA), m_pNextField(m_fNoiseB) {
    fillNoiseField(m_fNoiseA);
    fillNoiseField(m_fNoiseB);
}

WindManager::~WindManager() {
    m_SafePointers.ClearAll();
}

void WindManager::fillNoiseField(NoiseField field) {
    for (int i = 0; i < kNoiseSize; ++i)
        for (int j = 0; j < kNoiseSize; ++j)
            field[i][j] = 0.0f;
    for (int cells = kNoiseSize; cells >= 1; cells /= 2) {
        // Smaller blocks get smaller values: the moduli are 500, 250, 125, 62 and 31. The coarse
        // blocks dominate, so nearby cells tend to be similar.
        const int modulus = 500 / (kNoiseSize / cells);
        for (int row = 0; row < kNoiseSize; row += cells)
            for (int column = 0; column < kNoiseSize; column += cells) {
                const float value = static_cast<float>(rand_wincompatible() % modulus) / 1000.0f;
                for (int i = row; i < row + cells; ++i)
                    for (int j = column; j < column + cells; ++j)
                        field[i][j] += value;
            }
    }
}

void WindManager::SetGlobalWind(Vector wind) {
    m_vGlobalWind = wind;
    // The new wind is stored first, so the emitters compute their radius from it.
    for (int i = 0; i < m_pWindyEmitters.count; ++i)
        m_pWindyEmitters[i]->CalculateRadius();
}

void WindManager::SetMaximumDeviation(float deviation1, float deviation2) {
    m_fMaxDeviation1 = deviation1;
    m_fMaxDeviation2 = deviation2;
}

void WindManager::AddPointSourceWind(Vector position, float radius, float duration, float strength) {
    PointSourceWind source;
    source.m_vPosition = position;
    source.m_fRadius = radius;
    source.m_fTimeLeft = duration;
    source.m_fStrength = strength;
    m_pPointSources.Add(source);
}

void WindManager::RegisterWindyEmitter(PartEmitter* emitter) {
    // A second entry would make SetGlobalWind recalculate the emitter twice.
    for (int i = 0; i < m_pWindyEmitters.count; ++i)
        if (m_pWindyEmitters[i] == emitter)
            return;
    m_pWindyEmitters.Add(emitter);
}

void WindManager::DeregisterWindyEmitter(PartEmitter* emitter) {
    m_pWindyEmitters.Remove(emitter);
}

void WindManager::updateTimer(float dt) {
    m_fTimer += dt;
    if (m_fTimer > m_fPeriod) {
        // The field just faded in becomes the current one, and the old storage is refilled as the
        // next target. The blend restarts at 0, which shows that same field, so the wind does not
        // jump.
        float(*faded)[kNoiseSize] = m_pCurrentField;
        m_pCurrentField = m_pNextField;
        m_pNextField = faded;
        fillNoiseField(m_pNextField);
        m_fTimer = 0.0f;
    }
    m_fBlend = m_fTimer / m_fPeriod;
    m_vWindStep = m_vGlobalWind * dt;
    int kept = 0;
    for (int i = 0; i < m_pPointSources.count; ++i) {
        PointSourceWind& source = m_pPointSources[i];
        source.m_fTimeLeft -= dt;
        if (source.m_fTimeLeft < 0.0f)
            continue;
        // Survivors move down in place and keep their order. A source with exactly 0 left lasts
        // one more step.
        m_pPointSources[kept++] = source;
    }
    m_pPointSources.count = kept;
}

Vector WindManager::pointSourceWindVector(Vector position) {
    Vector sum;
    for (int i = 0; i < m_pPointSources.count; ++i) {
        const PointSourceWind& source = m_pPointSources[i];
        const Vector d = position - source.m_vPosition;
        // The largest distance along one axis, so a source acts within a cube and not a sphere.
        const float reach = std::fmax(std::fabs(d.x), std::fmax(std::fabs(d.y), std::fabs(d.z)));
        // The push weakens linearly: radius 10, reach 4 and strength 5 give 3. A source of radius
        // 0 never passes the test, so the division cannot be by zero.
        if (reach < source.m_fRadius)
            sum = sum + normalize(d) * ((source.m_fRadius - reach) * source.m_fStrength / source.m_fRadius);
    }
    return sum;
}

Vector WindManager::GetGlobalPointWind(const Vector& position, float) {
    return pointSourceWindVector(position);
}

void WindManager::NoiseAt(const Vector& position, float& noise, float& crossNoise) {
    const int i = NoiseCell(position.x);
    const int j = NoiseCell(position.y);
    noise = m_fBlend * m_pNextField[i][j] + (1.0f - m_fBlend) * m_pCurrentField[i][j];
    // Swapping the indices draws a second value from the same fields; where both cells are equal,
    // the two values are too.
    crossNoise = m_fBlend * m_pNextField[j][i] + (1.0f - m_fBlend) * m_pCurrentField[j][i];
}

Vector WindManager::Turn(const Vector&, const Vector& base, float noise, float crossNoise) {
    // Half the turning angle, as the quaternion below needs: noise 0.75 with a maximum of 0.4
    // gives 0.1, a turn of 0.2. Noise 0.5 gives no turn.
    const float a1 = m_fMaxDeviation1 != 0.0f ? (2.0f * noise - 1.0f) * m_fMaxDeviation1 / 2.0f : 0.0f;
    const float a2 = m_fMaxDeviation2 != 0.0f ? (2.0f * crossNoise - 1.0f) * m_fMaxDeviation2 / 2.0f : 0.0f;
    const float c1 = cosineLUT(a1), s1 = sineLUT(a1);
    const float c2 = cosineLUT(a2), s2 = sineLUT(a2);
    // The product of a turn about z and one about x; the x turn acts on the vector first.
    const Quaternion turn(c1 * c2, c1 * s2, s2 * s1, s1 * c2);
    return turn * base;
}

Vector WindManager::GetGlobalWind(Vector position, float scale) {
    const Vector point = pointSourceWindVector(position);
    if (IsZero(m_vGlobalWind) && IsZero(point))
        return Vector();
    float noise = 0.0f, crossNoise = 0.0f;
    NoiseAt(position, noise, crossNoise);
    // Scale and noise weaken only the global wind; the point sources enter at full strength but
    // are turned as well.
    return Turn(position, m_vGlobalWind * scale * noise + point, noise, crossNoise);
}

Vector WindManager::GetGlobalWindNoPoint(const Vector& position, float scale) {
    if (IsZero(m_vGlobalWind))
        return Vector();
    float noise = 0.0f, crossNoise = 0.0f;
    NoiseAt(position, noise, crossNoise);
    return Turn(position, m_vGlobalWind * scale * noise, noise, crossNoise);
}
