/*
 * Renders animation clips as a contact sheet and saves it as a PNG. Each clip fills a band two
 * cells high, side view above front view, with time running left to right. For each column the
 * clip is sampled into a pose, the skeleton solves that into joint transforms, and the same joints
 * are projected twice as coloured stick figures. All drawing goes into one in-memory RGB canvas,
 * which is encoded once at the end.
 */
#include "Sheet.h"

#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace hop::animgen {

namespace {

constexpr int kCellW = 150;
constexpr int kCellH = 300;
constexpr float kPixelsPerMetre = 70.0f;

struct Canvas {
  int w, h;
  std::vector<uint8_t> rgb;
  // Three bytes per pixel, row by row from the top, starting out white.
  Canvas(int width, int height) : w(width), h(height), rgb(width * height * 3, 255) {}

  void Dot(int x, int y, int r, std::array<uint8_t, 3> c) {
    for (int dy = -r; dy <= r; ++dy)
      for (int dx = -r; dx <= r; ++dx) {
        const int px = x + dx, py = y + dy;
        // Skips the corners of the square and anything off the canvas, so callers may pass points
        // outside it. With r = 2, (2, 0) is painted but (2, 1) is not, as 5 > 4.
        if (dx * dx + dy * dy > r * r || px < 0 || py < 0 || px >= w || py >= h) continue;
        std::copy(c.begin(), c.end(), rgb.begin() + (py * w + px) * 3);
      }
  }
  void Line(glm::vec2 a, glm::vec2 b, int r, std::array<uint8_t, 3> c) {
    // At least one step, so a line of zero length still paints its point and the division below is
    // never by zero.
    const int steps = std::max(1, static_cast<int>(glm::length(b - a)));
    for (int i = 0; i <= steps; ++i) {
      const glm::vec2 p = glm::mix(a, b, static_cast<float>(i) / steps);
      Dot(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)), r, c);
    }
  }
};

constexpr std::array<uint8_t, 3> kBody{40, 40, 40}, kLeft{40, 90, 220}, kRight{220, 60, 50},
    kGround{170, 170, 170}, kFrame{225, 225, 225};

std::array<uint8_t, 3> ColourOf(int bone) {
  const std::string_view n = kHumanoid[static_cast<std::size_t>(bone)].name;
  if (n.ends_with('L')) return kLeft;
  if (n.ends_with('R')) return kRight;
  return kBody;
}

// Bone ends that have no child joint: hands, feet, head.
glm::vec3 EndOf(const JointPose& j, int bone) {
  const RigidTransform& t = j[static_cast<std::size_t>(bone)];
  const std::string_view n = kHumanoid[static_cast<std::size_t>(bone)].name;
  if (n.starts_with("hand")) return t.position + t.rotation * glm::vec3(0, -0.12f, 0);
  if (n.starts_with("foot")) return t.position + t.rotation * glm::vec3(0, -0.05f, 0.16f);
  return t.position + t.rotation * glm::vec3(0, 0.2f, 0);  // head
}

void DrawFigure(Canvas& c, const JointPose& j, glm::vec2 origin, bool side, float groundY) {
  auto project = [&](glm::vec3 p) {
    const float across = side ? p.z : p.x;
    // Image rows grow downwards, so height is subtracted: a joint 1 m up lands 70 pixels above the
    // origin.
    return glm::vec2(origin.x + across * kPixelsPerMetre, origin.y - p.y * kPixelsPerMetre);
  };
  const glm::vec2 g0 = project({-1.2f, groundY, -1.2f});
  const glm::vec2 g1 = project({1.2f, groundY, 1.2f});
  c.Line({g0.x, g0.y}, {g1.x, g0.y}, 0, kGround);
  c.Line({origin.x, origin.y - 2}, {origin.x, origin.y + 2}, 0, kGround);
  // Far side first, so the near limbs draw over it (the left is far in the side view).
  std::array<int, kBoneCount> order{};
  for (int i = 0; i < static_cast<int>(kBoneCount); ++i) order[i] = i;
  // Being stable, the sort keeps index order within the left bones and within the rest.
  std::stable_sort(order.begin(), order.end(),
                   [](int a, int b) { return ColourOf(a) == kLeft && ColourOf(b) != kLeft; });
  for (int i : order) {
    const int parent = kHumanoid[static_cast<std::size_t>(i)].parent;
    // The segment takes the child's colour; a bone with a negative parent has no segment.
    if (parent >= 0) c.Line(project(j[parent].position), project(j[i].position), 2, ColourOf(i));
    const std::string_view n = kHumanoid[static_cast<std::size_t>(i)].name;
    if (n.starts_with("hand") || n.starts_with("foot") || n == "head") {
      c.Line(project(j[i].position), project(EndOf(j, i)), 2, ColourOf(i));
    }
  }
  const glm::vec2 head = project(EndOf(j, BoneIndex(Bone::head)) * 1.0f);
  c.Dot(static_cast<int>(head.x), static_cast<int>(head.y), 5, kBody);
  // The face: a mark on the front of the head.
  const RigidTransform& h = j[BoneIndex(Bone::head)];
  const glm::vec2 nose = project(h.position + h.rotation * glm::vec3(0, 0.12f, 0.1f));
  c.Dot(static_cast<int>(nose.x), static_cast<int>(nose.y), 2, kRight);
}

}  // namespace

bool WriteSheet(const std::vector<Clip>& clips, int frames, const std::string& pngPath) {
  Canvas canvas(kCellW * frames, kCellH * 2 * static_cast<int>(clips.size()));
  const Skeleton skeleton;
  for (std::size_t row = 0; row < clips.size(); ++row) {
    const Clip& clip = clips[row];
    for (int f = 0; f < frames; ++f) {
      // A loop's end matches its start, so the end is left out: 4 frames give 0, 0.25, 0.5, 0.75.
      // A one-shot clip must show its last pose: 0, 1/3, 2/3, 1.
      const float u = clip.loop ? static_cast<float>(f) / frames
                                : static_cast<float>(f) / static_cast<float>(frames - 1);
      const float t = u * clip.length;
      Pose pose;
      clip.Sample(t, clip.loop, pose);
      // Travel since the start of the clip, so a one-shot figure moves away from its ground tick.
      RootMotion root = clip.Delta(0.0f, t, false);
      if (clip.loop) root = {};  // a cycle in place
      RigidTransform base;
      base.position = root.position;
      base.rotation = glm::angleAxis(glm::radians(root.yaw), glm::vec3(0, 1, 0));
      const JointPose joints = skeleton.Solve(pose, base);
      for (int view = 0; view < 2; ++view) {
        const int y0 = static_cast<int>(row) * 2 * kCellH + view * kCellH;
        // Centred in the cell, with the ground 20 pixels above its bottom edge.
        const glm::vec2 origin(f * kCellW + kCellW * 0.5f, y0 + kCellH - 20.0f);
        canvas.Line({f * kCellW, y0}, {f * kCellW, y0 + kCellH}, 0, kFrame);
        DrawFigure(canvas, joints, origin, view == 0, 0.0f);
      }
    }
    // Drawn after the band's cells so that their frame lines don't cut through it.
    canvas.Line({0, row * 2 * kCellH}, {canvas.w - 1, row * 2 * kCellH}, 0, kRight);
  }
  // The last argument is the row stride in bytes; stb returns 0 on failure.
  return stbi_write_png(pngPath.c_str(), canvas.w, canvas.h, 3, canvas.rgb.data(), canvas.w * 3) !=
         0;
}

}  // namespace hop::animgen
