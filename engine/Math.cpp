/*
 * Implements rotation conversions, interpolation, angle arithmetic and key-framed curves as
 * functions without shared state, so calls may come in any order. Angles enter and leave in
 * degrees and are radians only inside. Cyclic values build on repeat, which also serves deltaAngle
 * and pingPong, and the blends clamp their factor through clamp01 except in lerpUnclamped.
 */
#include "engine/Math.h"

#include <algorithm>
#include <cmath>

namespace engine {

Color Color::lerp(const Color& x, const Color& y, float t) {
    t = math::clamp01(t);
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

namespace math {

// The axis may have any length except zero, because it is normalised here.
Quat angleAxis(float degrees, const Vec3& axis) { return glm::angleAxis(degrees * kDeg2Rad, glm::normalize(axis)); }

Quat fromEuler(const Vec3& e) {
    // Z first, then X, then Y: q = qy * qx * qz.
    return angleAxis(e.y, {0, 1, 0}) * angleAxis(e.x, {1, 0, 0}) * angleAxis(e.z, {0, 0, 1});
}

namespace {
// fmod keeps the sign of its input, so -30 gives -30 and becomes 330. The last test catches a tiny
// negative such as -1e-9, where adding 360 rounds to exactly 360.
float wrap360(float deg) {
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    if (r >= 360.0f) r -= 360.0f;
    return r;
}
}  // namespace

Vec3 toEuler(const Quat& qIn) {
    Quat q = glm::normalize(qIn);
    glm::mat3 m = glm::mat3_cast(q);  // column-major: m[col][row]
    auto R = [&](int row, int col) { return m[col][row]; };
    float sx = -R(1, 2);
    // Rounding can push the value just past 1, where asin would return NaN.
    sx = clamp(sx, -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    // Near a pitch of 90 degrees the cosine of the pitch vanishes, and with it both arguments of
    // each atan2 below.
    if (std::fabs(sx) < 0.9999999f) {
        y = std::atan2(R(0, 2), R(2, 2));
        z = std::atan2(R(1, 0), R(1, 1));
    } else {
        // Gimbal lock: fold the roll into the yaw.
        y = std::atan2(-R(2, 0), R(0, 0));
        // Pitch 90, yaw 50, roll 20 reads back as yaw 30, roll 0, which is the same rotation.
        z = 0;
    }
    return {wrap360(x * kRad2Deg), wrap360(y * kRad2Deg), wrap360(z * kRad2Deg)};
}

Quat lookRotation(const Vec3& forward, const Vec3& up) {
    if (glm::length(forward) < 1e-6f) return Quat(1, 0, 0, 0);
    Vec3 f = glm::normalize(forward);
    Vec3 r = glm::cross(up, f);
    // With forward parallel to up the cross product vanishes and cannot be normalised, so the x
    // axis serves as right. Looking straight up then gives f = (0,1,0) and u = (0,0,-1).
    if (glm::length(r) < 1e-6f) r = Vec3(1, 0, 0);
    r = glm::normalize(r);
    Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);
    return glm::normalize(glm::quat_cast(m));
}

float clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
float clamp01(float v) { return clamp(v, 0.0f, 1.0f); }
int clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
float lerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// Works for a falling range too: a = 10, b = 0, v = 2.5 gives -7.5 / -10 = 0.75.
float inverseLerp(float a, float b, float v) { return a == b ? 0.0f : clamp01((v - a) / (b - a)); }
// floor makes negative input wrap upwards: repeat(-30, 360) is -30 + 360 = 330.
float repeat(float t, float length) { return clamp(t - std::floor(t / length) * length, 0.0f, length); }
// The shorter way round, signed: 350 to 10 gives 20, and 10 to 350 gives 340 - 360 = -20.
float deltaAngle(float current, float target) {
    float d = repeat(target - current, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    return d;
}
// The result is not wrapped: halfway from 350 to 10 is 360, not 0.
float lerpAngle(float a, float b, float t) { return a + deltaAngle(a, b) * clamp01(t); }
// The first test prevents overshooting. A negative maxDelta moves away from the target.
float moveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + sign(target - current) * maxDelta;
}
// With length 3, t = 4 gives 3 - |4 - 3| = 2, already on the way back.
float pingPong(float t, float length) {
    t = repeat(t, length * 2.0f);
    return length - std::fabs(t - length);
}
float smoothStep(float from, float to, float t) {
    t = clamp01(t);
    t = -2.0f * t * t * t + 3.0f * t * t;
    return to * t + from * (1.0f - t);
}
int roundToInt(float v) { return int(std::nearbyint(v)); }
float round(float v) { return std::nearbyint(v); }
// The tolerance grows with the larger magnitude, about 0.001 at 1000. Against zero it is extremely
// tight: 0 and 1e-7 are not equal here.
bool approximately(float a, float b) {
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1.1754944e-38f * 8.0f);
}
float sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }
Vec3 lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * clamp01(t); }
Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDelta) {
    Vec3 d = target - current;
    float len = glm::length(d);
    if (len <= maxDelta || len == 0.0f) return target;
    return current + d / len * maxDelta;
}
float distance(const Vec3& a, const Vec3& b) { return glm::length(a - b); }
float sqrMagnitude(const Vec3& v) { return glm::dot(v, v); }

}  // namespace math

AnimationCurve AnimationCurve::easeInOut(float t0, float v0, float t1, float v1) {
    return AnimationCurve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}
// Giving both keys the slope of the line makes the cubic straight.
AnimationCurve AnimationCurve::linear(float t0, float v0, float t1, float v1) {
    float s = t1 == t0 ? 0.0f : (v1 - v0) / (t1 - t0);
    return AnimationCurve({{t0, v0, s, s}, {t1, v1, s, s}});
}

// Keys must be in ascending time order, since nothing here sorts them. Outside their range the end
// values hold.
float AnimationCurve::evaluate(float t) const {
    if (keys_.empty()) return 0.0f;
    if (t <= keys_.front().time) return keys_.front().value;
    if (t >= keys_.back().time) return keys_.back().value;
    for (std::size_t i = 0; i + 1 < keys_.size(); ++i) {
        const Key& a = keys_[i];
        const Key& b = keys_[i + 1];
        if (t >= a.time && t <= b.time) {
            float dt = b.time - a.time;
            if (dt <= 0.0f) return b.value;
            float s = (t - a.time) / dt;
            float s2 = s * s, s3 = s2 * s;
            float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
            // Tangents are slopes per unit of time while s runs from 0 to 1, hence the factor dt.
            return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
        }
    }
    // Reached when no segment brackets t, for instance when t is NaN.
    return keys_.back().value;
}

}  // namespace engine
