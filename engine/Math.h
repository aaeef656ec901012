#pragma once
// Vector types and the engine-style math helpers. Rotations: degrees, +x right, +y up,
// +z forward; Euler angles apply Z, then X, then Y, and read back in 0..360.
#define GLM_FORCE_XYZW_ONLY
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
    float r = 0, g = 0, b = 0, a = 1;
    friend bool operator==(const Color&, const Color&) = default;
    static Color lerp(const Color& x, const Color& y, float t);
};

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    bool contains(Vec2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

namespace math {
constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

Quat fromEuler(const Vec3& degrees);
Vec3 toEuler(const Quat& q);
Quat angleAxis(float degrees, const Vec3& axis);
Quat lookRotation(const Vec3& forward, const Vec3& up = Vec3(0, 1, 0));

float clamp(float v, float lo, float hi);
float clamp01(float v);
int clamp(int v, int lo, int hi);
float lerp(float a, float b, float t);  // t clamped to 0..1
float lerpUnclamped(float a, float b, float t);
float inverseLerp(float a, float b, float v);
float lerpAngle(float a, float b, float t);
float deltaAngle(float current, float target);
float moveTowards(float current, float target, float maxDelta);
float pingPong(float t, float length);
float repeat(float t, float length);
float smoothStep(float from, float to, float t);
// Halves round to the even neighbour.
int roundToInt(float v);
float round(float v);
bool approximately(float a, float b);
float sign(float v);  // 1 for v >= 0
Vec3 lerp(const Vec3& a, const Vec3& b, float t);
Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDelta);
float distance(const Vec3& a, const Vec3& b);
float sqrMagnitude(const Vec3& v);
}  // namespace math

// Key-framed curve, cubic Hermite between keys.
class AnimationCurve {
public:
    struct Key {
        float time = 0, value = 0, inTangent = 0, outTangent = 0;
    };
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Key> keys) : keys_(std::move(keys)) {}
    static AnimationCurve easeInOut(float t0, float v0, float t1, float v1);
    static AnimationCurve linear(float t0, float v0, float t1, float v1);
    float evaluate(float t) const;
    const std::vector<Key>& keys() const { return keys_; }

private:
    std::vector<Key> keys_;
};

}  // namespace engine
