#pragma once
// Root of the model and animation wrappers: four tuning values addressed by
// index, all 0 until set. Game thread only.

class CQVAnimBase {
public:
    static constexpr int kParameters = 4;

    CQVAnimBase() = default;
    virtual ~CQVAnimBase() = default;
    CQVAnimBase(const CQVAnimBase&) = delete;
    CQVAnimBase& operator=(const CQVAnimBase&) = delete;

    // 1 when the index is 0 to 3 and the value was stored, else 0.
    int Set(int index, float value) {
        if (index < 0 || index >= kParameters) {
            return 0;
        }
        m_fParameters[index] = value;
        return 1;
    }
    float Get(int index) const { return index >= 0 && index < kParameters ? m_fParameters[index] : 0.0f; }

private:
    float m_fParameters[kParameters] = {0.0f, 0.0f, 0.0f, 0.0f};
};
