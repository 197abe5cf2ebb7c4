// The sprite library: strict file reading, rasterising (coverage, paint, holes, outline,
// layers), pose choice, and the art contract of the shipped sprite files.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <thread>
#include <vector>

#include "engine/json_reader.h"
#include "render/sprite_library.h"

namespace ms {
namespace {

// Takes sprite descriptions from JSON to pixels and poses, and checks each stage by its results.
// Text goes through loadText and then finish; after that sprites and controllers are looked up by
// name, rasterise paints a sprite at a given scale and choosePose picks a pose index. The helper
// below joins the two loading steps and returns the first error, where an empty string means
// success. The Rasterise fixture wraps shapes in a small sprite file and reads colours back in
// sprite units. The last tests load the sprite directory of the source tree instead, so they
// depend on its files.
std::string load(SpriteLibrary& lib, const std::string& text) {
  std::string error = lib.loadText(text, "test.json");
  return error.empty() ? lib.finish() : error;
}

// ---- reading ----

struct BadFile {
  // Becomes the last part of the test's name, so it must be unique within the table and hold only
  // letters, digits and underscores.
  const char* name;
  const char* text;
  const char* expected;  // part of the error
};

// Carries no state: the table row arrives through GetParam, and each case builds its own library.
class SpriteFileErrors : public ::testing::TestWithParam<BadFile> {};

TEST_P(SpriteFileErrors, NameTheProblem) {
  SpriteLibrary lib;
  const std::string error = load(lib, GetParam().text);
  // A file that loads without complaint gives an empty error, in which no expected text can be
  // found, so wrongly accepting a bad file fails here as well.
  EXPECT_NE(error.find(GetParam().expected), std::string::npos) << error;
}

// Where a path is expected, it leads from the root of the file to the offending value, with array
// positions counted from 0. The rows don't say whether loadText or finish reports the problem,
// since load passes on whichever error comes first.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpriteFileErrors,
    ::testing::Values(
        BadFile{"notJson", "{", "not valid JSON"},
        BadFile{"unknownTopKey", R"({"sprite": {}})", "test.json: /sprite: unknown key"},
        BadFile{"missingSize", R"({"sprites": {"a": {"shapes": []}}})", "/sprites/a/size: missing"},
        BadFile{
            "badColour",
            R"({"sprites": {"a": {"size": [1, 1], "shapes": [{"circle": [0, 0, 1], "color": "#12"}]}}})",
            "/sprites/a/shapes/0/color: expected a colour"},
        BadFile{
            "unknownShapeKey",
            R"({"sprites": {"a": {"size": [1, 1], "shapes": [{"circle": [0, 0, 1], "colour": "#fff"}]}}})",
            "/sprites/a/shapes/0/colour: unknown key"},
        BadFile{
            "twoGeometries",
            R"({"sprites": {"a": {"size": [1, 1], "shapes": [{"circle": [0, 0, 1], "rect": [0, 0, 1, 1]}]}}})",
            "exactly one of"},
        BadFile{"ringInsideOut",
                R"({"sprites": {"a": {"size": [1, 1], "shapes": [{"ring": [0, 0, 0.2, 0.4]}]}}})",
                "inner radius"},
        BadFile{"unknownUse", R"({"sprites": {"a": {"size": [1, 1], "shapes": [{"use": "b"}]}}})",
                "uses unknown sprite \"b\""},
        BadFile{"useCycle",
                R"({"sprites": {"a": {"size": [1, 1], "shapes": [{"use": "b"}]},
                                "b": {"size": [1, 1], "shapes": [{"use": "a"}]}}})",
                "cycle"},
        BadFile{"detailZero", R"({"sprites": {"a": {"size": [1, 1], "detail": 0, "shapes": []}}})",
                "/sprites/a/detail: expected a number in (0, 1]"},
        BadFile{"detailAboveOne",
                R"({"sprites": {"a": {"size": [1, 1], "detail": 1.5, "shapes": []}}})",
                "/sprites/a/detail: expected a number in (0, 1]"},
        BadFile{"poseWithoutSprite", R"({"controllers": {"c": {"poses": [{"fps": 3}]}}})",
                "/controllers/c/poses/0: a pose needs"},
        BadFile{"poseUnknownSprite", R"({"controllers": {"c": {"poses": [{"sprite": "ghost"}]}}})",
                "names unknown sprite \"ghost\""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SpriteLibrary, RefusesANameDefinedInTwoFiles) {
  SpriteLibrary lib;
  const char* text = R"({"sprites": {"a": {"size": [1, 1], "shapes": []}}})";
  // The first load must succeed, or the second could not clash with it. The same text is used
  // twice, so only the name can be at fault, and the error must name the second file.
  ASSERT_EQ(lib.loadText(text, "one.json"), "");
  EXPECT_NE(lib.loadText(text, "two.json").find("two.json: /sprites/a: sprite defined twice"),
            std::string::npos);
}

TEST(SpriteColours, HexForms) {
  struct Case {
    const char* text;
    bool ok;
    Color expected;
  };
  // Six digits mean an opaque colour and eight add alpha: 80 is 128 of 255, about 0.502. The short
  // form, a missing # and digits beyond F are refused; their expected colours stay empty because
  // they are not compared.
  const Case cases[] = {{"#FF0000", true, {1, 0, 0, 1}},
                        {"#00ff0080", true, {0, 1, 0, 128 / 255.0f}},
                        {"#000", false, {}},
                        {"FF0000", false, {}},
                        {"#GG0000", false, {}}};
  for (const Case& c : cases) {
    Color out;
    EXPECT_EQ(parseHexColor(c.text, out), c.ok) << c.text;
    if (c.ok) {
      EXPECT_NEAR(out.r, c.expected.r, 1e-6f) << c.text;
      EXPECT_NEAR(out.g, c.expected.g, 1e-6f) << c.text;
      EXPECT_NEAR(out.a, c.expected.a, 1e-6f) << c.text;
    }
  }
}

// ---- rasterising ----

TEST(RasterToArgb, ResamplesPremultipliedSoEdgesKeepTheirColour) {
  // Clear on the left, opaque white on the right: stretched, the blend between them must stay
  // white with falling alpha (interpolating straight colours would darken it).
  raster::Raster r(2, 1);
  // Pixels hold colour already multiplied by alpha, so opaque white is 1 in all four channels. The
  // left pixel is never written: a new raster starts clear.
  r.at(1, 0) = {1, 1, 1, 1};
  // At its own size the raster must come back unchanged, which separates plain conversion from the
  // resampling tested next.
  const std::vector<std::uint32_t> same = r.toArgb8(2, 1);
  EXPECT_EQ(same[0], 0x00000000u);
  EXPECT_EQ(same[1], 0xFFFFFFFFu);
  const std::vector<std::uint32_t> wide = r.toArgb8(8, 1);
  std::uint32_t lastAlpha = 0;
  for (std::size_t i = 0; i < wide.size(); ++i) {
    // The top byte of each word is alpha and the lower three are the colour.
    const std::uint32_t alpha = wide[i] >> 24;
    EXPECT_GE(alpha, lastAlpha) << i;
    // A fully clear pixel has no colour to recover, so only visible ones are checked. The output
    // is straight colour: half-clear white must read 80FFFFFF, not 80808080.
    if (alpha > 0) {
      EXPECT_EQ(wide[i] & 0xFFFFFFu, 0xFFFFFFu) << i;
    }
    lastAlpha = alpha;
  }
  EXPECT_EQ(wide.front(), 0x00000000u);  // the ends clamp to the edge pixels
  EXPECT_EQ(wide.back(), 0xFFFFFFFFu);
  // The middle of the stretched row lies between pixels 3 and 4. White must have begun by pixel 4
  // and must not be full by pixel 3; as alpha never falls along the row, the pixels further out
  // are bounded too.
  EXPECT_GT(wide[4] >> 24, 0u);
  EXPECT_LT(wide[3] >> 24, 255u);
}

// The blur runs its vertical passes across whole rows: it must blur the same down the
// columns as along the rows, so a blurred picture turned a quarter is the turned picture
// blurred (to float rounding), at sizes smaller and larger than the blur's reach.
TEST(RasterBlur, ColumnsBlurAsRowsDo) {
  struct Size {
    int w, h;
    float sigma;
  };
  for (const Size size : {Size{37, 23, 2.5f}, Size{5, 40, 3}, Size{40, 3, 4}, Size{9, 9, 1}}) {
    raster::Raster image(size.w, size.h);
    raster::Raster turned(size.h, size.w);
    // Restarted for each size, so every run blurs the same noise and a failure can be repeated.
    std::uint32_t seed = 12345;
    for (int y = 0; y < size.h; ++y) {
      for (int x = 0; x < size.w; ++x) {
        // The unsigned product wraps modulo 2 to the 32nd, which is well defined and is what keeps
        // the sequence going.
        seed = seed * 1664525u + 1013904223u;
        // Dropping the low 8 bits leaves 24, which a float holds exactly, so the result lies from
        // 0 up to but not including 1.
        const float a = static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
        // No colour channel exceeds alpha, as premultiplied pixels require. Red and green use
        // different factors, so swapping those channels would show.
        image.at(x, y) = {a * 0.5f, a * 0.25f, a, a};
        // Swaps x and y, so each row of one picture is a column of the other: 37 by 23 becomes 23
        // by 37.
        turned.at(y, x) = image.at(x, y);
      }
    }
    // blur works in place, so the unblurred picture is copied first for the roughness comparison
    // below.
    const raster::Raster before = image;
    image.blur(size.sigma);
    turned.blur(size.sigma);
    float worst = 0;
    for (int y = 0; y < size.h; ++y) {
      for (int x = 0; x < size.w; ++x) {
        const raster::Pixel& p = image.at(x, y);
        const raster::Pixel& q = turned.at(y, x);
        worst = std::max({worst, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b),
                          std::abs(p.a - q.a)});
      }
    }
    EXPECT_LT(worst, 1e-5f) << size.w << "x" << size.h;
    // Blurred, not left as it was: neighbours come closer together.
    auto roughness = [&](const raster::Raster& r) {
      float sum = 0;
      for (int y = 0; y < size.h; ++y) {
        // Starts at 1 because each pixel is compared with its left neighbour.
        for (int x = 1; x < size.w; ++x) sum += std::abs(r.at(x, y).a - r.at(x - 1, y).a);
      }
      return sum;
    };
    // Equal results alone would also come from a blur that did nothing. Asking for less than half
    // the roughness rules that out.
    EXPECT_LT(roughness(image), roughness(before) / 2) << size.w << "x" << size.h;
  }
}

// The outline's dilation: every pixel takes the largest neighbouring alpha, weighed by how much
// of the neighbour the disc of the radius covers; near the edges the taps outside are skipped.
TEST(RasterDilation, EachPixelTakesTheLargestWeighedNeighbour) {
  raster::Raster image(9, 7);
  image.at(4, 3) = {1, 1, 1, 1};        // an opaque pixel in the middle
  image.at(0, 0) = {0.5f, 0, 0, 0.5f};  // a half-clear one in a corner
  // The result holds one alpha per pixel, row by row, so the helper below finds (x, y) at y * 9 +
  // x.
  const std::vector<float> grown = image.dilatedAlpha(2);
  auto at = [&](int x, int y) { return grown[static_cast<std::size_t>(y) * 9 + x]; };
  struct Case {
    int x, y;
    float want;
  };
  // The wanted values follow 2.5 minus the distance, held between 0 and 1, times the neighbour's
  // alpha. (6, 3) is 2 away from the opaque pixel: 0.5. (5, 4) is about 1.41 away: over 1, so held
  // at 1. (6, 4) is the root of 5 away: about 0.264. (2, 0) is 2 away from the corner's 0.5: 0.25.
  // (7, 3) is 3 away: 0.
  const Case cases[] = {
      {4, 3, 1},    {6, 3, 0.5f}, {5, 4, 1},    {7, 3, 0},     {6, 4, 2.5f - std::sqrt(5.0f)},
      {4, 1, 0.5f}, {0, 0, 0.5f}, {1, 1, 0.5f}, {2, 0, 0.25f}, {8, 6, 0}};
  for (const Case& c : cases) EXPECT_NEAR(at(c.x, c.y), c.want, 1e-6f) << c.x << "," << c.y;
}

// Sprites made here are 2 by 2 units and centred on the origin, so both axes run from -1 to 1 with
// y pointing up.
class Rasterise : public ::testing::Test {
 protected:
  // The shapes are pasted into a JSON array, so several are separated by commas. The extra text
  // goes in front of the shapes key and must end with its own comma. Scale is pixels per unit: at
  // 20 a sprite 2 units wide gives 40 pixels.
  SpriteImage paint(const std::string& shapes, float scale = 20, const std::string& extra = "") {
    // The library lives on the heap, so this reference stays good even if the vector moves its
    // pointers while growing.
    SpriteLibrary& lib = *libs_.emplace_back(std::make_unique<SpriteLibrary>());
    const std::string text =
        R"({"sprites": {"s": {"size": [2, 2], )" + extra + R"("shapes": [)" + shapes + "]}}}";
    // An ASSERT cannot be used in a function that returns a value. The test goes on after a
    // failure, which is why the lookup below must cope with a missing sprite.
    EXPECT_EQ(load(lib, text), "");
    const SpriteDef* s = lib.find("s");
    return s ? lib.rasterise(*s, scale, scale) : SpriteImage{};
  }
  // The straight colour at a point in sprite units.
  static Color at(const SpriteImage& img, float x, float y) {
    // Taken from the picture's real size and bounds rather than the requested scale, so it also
    // holds when an outline or text changes the box.
    const float sx = static_cast<float>(img.pixels.width()) / img.bounds.width();
    const float sy = static_cast<float>(img.pixels.height()) / img.bounds.height();
    // A point on the right edge would land one past the end: x = 1 in a 40-pixel picture from -1
    // to 1 gives 40, held at 39. Points outside the box read the nearest edge pixel.
    const int px =
        std::clamp(static_cast<int>((x - img.bounds.minX) * sx), 0, img.pixels.width() - 1);
    // Rows count down from the top while y points up, hence the distance from maxY: y = 0.5 in
    // that same picture gives row 10.
    const int py =
        std::clamp(static_cast<int>((img.bounds.maxY - y) * sy), 0, img.pixels.height() - 1);
    const raster::Pixel& p = img.pixels.at(px, py);
    // Undoes the premultiplication. A clear pixel would divide by zero, so it reads as black with
    // alpha 0.
    const float inv = p.a > 0 ? 1 / p.a : 0;
    return {p.r * inv, p.g * inv, p.b * inv, p.a};
  }
  // Keeps each library until the test ends, so one test can call paint more than once.
  std::vector<std::unique_ptr<SpriteLibrary>> libs_;
};

TEST_F(Rasterise, RectFillsItsBoxExactly) {
  const SpriteImage img = paint(R"({"rect": [0, 0, 2, 2], "color": "#FF0000"})");
  EXPECT_EQ(img.pixels.width(), 40);
  EXPECT_EQ(img.pixels.height(), 40);
  // Every pixel, the edge ones included, is fully covered: tiles meet without seams.
  for (int y = 0; y < 40; y += 13) {
    // The rows visited are 0, 13, 26 and 39, so with columns 0 and 39 the four corners are
    // included.
    for (int x : {0, 20, 39}) {
      EXPECT_NEAR(img.pixels.at(x, y).a, 1.0f, 1e-4f) << x << "," << y;
      EXPECT_NEAR(img.pixels.at(x, y).r, 1.0f, 1e-4f);
    }
  }
}

TEST_F(Rasterise, CircleEdgesAreAntiAliased) {
  const SpriteImage img = paint(R"({"rect": [0, 0, 2, 2], "color": "#00000000"},
                                   {"circle": [0, 0, 0.5], "color": "#FFFFFF"})");
  EXPECT_NEAR(at(img, 0, 0).a, 1.0f, 1e-3f);
  EXPECT_NEAR(at(img, 0.9f, 0.9f).a, 0.0f, 1e-3f);
  // The pixel the edge crosses at 45 degrees is partly covered.
  int partial = 0;
  // A row through the disc crosses its edge once on each side, so exactly two pixels should be
  // partly covered. None would mean a hard edge, more a smeared one.
  for (int x = 0; x < img.pixels.width(); ++x) {
    const float a = img.pixels.at(x, 20).a;
    if (a > 0.05f && a < 0.95f) ++partial;
  }
  EXPECT_EQ(partial, 2);
}

TEST_F(Rasterise, GradientRunsTopToBottom) {
  const SpriteImage img = paint(R"({"rect": [0, 0, 2, 2], "gradient": ["#FFFFFF", "#000000"]})");
  // The point y = 0.95 is 0.05 below the top of a box 2 high, or 2.5% of the way down, so red
  // should be near 0.975. The point near the bottom mirrors it at about 0.025.
  EXPECT_GT(at(img, 0, 0.95f).r, 0.9f);
  EXPECT_LT(at(img, 0, -0.95f).r, 0.1f);
  EXPECT_NEAR(at(img, 0, 0).r, 0.5f, 0.05f);
}

TEST_F(Rasterise, RingAndGearLeaveTheirHolesClear) {
  // The outer radius comes before the inner one, the reverse of which the ringInsideOut case
  // refuses. The sample at 0.75 lies midway between them.
  const SpriteImage ring = paint(R"({"ring": [0, 0, 1, 0.5], "color": "#FFFFFF"})");
  EXPECT_NEAR(at(ring, 0, 0).a, 0.0f, 1e-3f);
  EXPECT_NEAR(at(ring, 0.75f, 0).a, 1.0f, 1e-3f);
  // The samples are placed by radius: 0.15 lies between hole 0.1 and hub 0.2, and 0.72 between 0.8
  // and 0.8 - 0.15 = 0.65, the inside of the rim. The point (0.33, 0.33) is about 0.47 from the
  // centre, between hub and rim, and at 45 degrees it is midway between two of the four spokes.
  const SpriteImage gear =
      paint(R"({"gear": [0, 0, 1, 0.8], "teeth": 8, "rim": 0.15, "hub": 0.2, "hole": 0.1,
                "spokes": 4, "spokeWidth": 0.1, "color": "#FFFFFF"})");
  EXPECT_NEAR(at(gear, 0, 0).a, 0.0f, 1e-3f);          // centre hole
  EXPECT_NEAR(at(gear, 0.15f, 0).a, 1.0f, 1e-3f);      // hub
  EXPECT_NEAR(at(gear, 0.33f, 0.33f).a, 0.0f, 1e-3f);  // a window between spokes
  EXPECT_NEAR(at(gear, 0, 0.45f).a, 1.0f, 1e-3f);      // a spoke (the first points up)
  EXPECT_NEAR(at(gear, 0.72f, 0).a, 1.0f, 1e-3f);      // the rim
}

TEST_F(Rasterise, OutlineInksAroundTheSilhouetteButNotLayers) {
  const SpriteImage img = paint(
      R"({"circle": [0, 0, 0.5], "color": "#FFFFFF"},
         {"circle": [0.8, 0.8, 0.1], "color": "#00FF00", "layer": "under"})",
      20, R"("outline": {"color": "#FF0000", "width": 0.1}, )");
  const Color inside = at(img, 0, 0);
  // Green tells fill from ink: the white disc has it and the red outline does not, so this fails
  // if ink covers the fill.
  EXPECT_GT(inside.g, 0.95f);
  // The disc ends at 0.5 and the ink is 0.1 wide, so 0.55 is the middle of the outline.
  const Color ring = at(img, 0.55f, 0);
  EXPECT_GT(ring.a, 0.9f);
  EXPECT_GT(ring.r, 0.9f);
  EXPECT_LT(ring.g, 0.1f);
  // The under-layer dot has no ink around it.
  EXPECT_GT(at(img, 0.8f, 0.8f).g, 0.9f);
  // The dot reaches up to 0.9. An outline of 0.1 would reach 1.0 and cover this point.
  EXPECT_LT(at(img, 0.8f, 0.93f).a, 0.05f);
  // The outline grows the texture's box.
  EXPECT_LT(img.bounds.minX, -0.59f);
}

TEST_F(Rasterise, UseRepeatAndMirrorPlaceCopies) {
  SpriteLibrary lib;
  // Two sprites are needed, one using the other, so the one-sprite paint helper does not serve.
  // The ASSERT also guards the lookup below, which is dereferenced unchecked.
  ASSERT_EQ(load(lib, R"({"sprites": {
      "dot": {"size": [0.2, 0.2], "shapes": [{"circle": [0, 0, 0.1], "color": "#FFFFFF"}]},
      "s": {"size": [2, 2], "shapes": [
        {"rect": [0, 0, 2, 2], "color": "#00000000"},
        {"use": "dot", "at": [0.5, 0.5]},
        {"circle": [-0.8, -0.8, 0.1], "color": "#FFFFFF", "repeat": {"count": 3, "step": [0.8, 0]}},
        {"circle": [0.5, -0.2, 0.1], "color": "#FFFFFF", "mirror": "x"}]}}})"),
            "");
  const SpriteImage img = lib.rasterise(*lib.find("s"), 20, 20);
  // In order: the used dot, the three repeats at x = -0.8, 0 and 0.8, then the circle and its
  // mirror image at x = -0.5.
  for (const Vec2 p : {Vec2{0.5f, 0.5f}, Vec2{-0.8f, -0.8f}, Vec2{0, -0.8f}, Vec2{0.8f, -0.8f},
                       Vec2{0.5f, -0.2f}, Vec2{-0.5f, -0.2f}}) {
    EXPECT_GT(at(img, p.x, p.y).a, 0.9f) << p.x << "," << p.y;
  }
  // This is where the used dot would appear if the last circle's mirror applied to other shapes
  // too.
  EXPECT_LT(at(img, -0.5f, 0.5f).a, 0.05f);
}

TEST_F(Rasterise, TextPaintsItsCapitalsCentredOnAt) {
  const SpriteImage img =
      paint(R"({"text": "HH", "at": [0, 0.2], "size": 0.8, "color": "#FFFFFF"})");
  // The capitals' centre sits on y = 0.2: their strokes are inked there, the space above the
  // capitals and the gap between the two letters' posts is clear.
  float inked = 0;
  // At 20 pixels per unit a pixel is 0.05 wide, so steps of 0.01 skip no column. The search avoids
  // relying on where the font puts its strokes.
  for (float x = img.bounds.minX; x < img.bounds.maxX; x += 0.01f)
    inked = std::max(inked, at(img, x, 0.2f).a);
  EXPECT_GT(inked, 0.9f);
  EXPECT_LT(at(img, 0, 0.2f + 0.8f * 0.45f).a, 0.05f);
  EXPECT_NEAR((img.bounds.minX + img.bounds.maxX) / 2, 0.0f, 0.01f);
}

// ---- poses ----

TEST(Poses, FirstPoseWhoseConditionsHold) {
  SpriteLibrary lib;
  ASSERT_EQ(load(lib, R"({"sprites": {"a": {"size": [1, 1], "shapes": []}},
      "controllers": {"c": {"poses": [
        {"when": {"dead": true}, "sprite": "a"},
        {"when": {"grounded": false, "vy>": 0}, "sprite": "a"},
        {"when": {"grounded": false}, "sprite": "a"},
        {"when": {"Speed<=": 0.5}, "sprite": "a"},
        {"frames": ["a", "a"], "fps": 10}]}}})"),
            "");
  const ControllerDef& c = *lib.controller("c");
  struct Case {
    // Flags are passed as numbers, 0 for false and 1 for true. A name left out of the map counts
    // as missing, not as 0.
    std::map<std::string, float> params;
    int pose;
  };
  // Order decides: the first case also meets poses 1 and 2, but dead comes first. With vy 0 the
  // strict comparison of pose 1 fails and pose 2 is taken, while Speed 0.5 still meets its "at
  // most". Pose 4 has no conditions and catches the rest. In the empty case even "grounded is
  // false" fails, because a missing value is not read as false.
  const Case cases[] = {
      {{{"dead", 1}, {"grounded", 0}, {"vy", 5}}, 0},
      {{{"grounded", 0}, {"vy", 5}}, 1},
      {{{"grounded", 0}, {"vy", -5}}, 2},
      {{{"grounded", 0}, {"vy", 0}}, 2},
      {{{"grounded", 1}, {"Speed", 0.5f}}, 3},
      {{{"grounded", 1}, {"Speed", 10}}, 4},
      {{}, 4},  // conditions on missing parameters never hold
  };
  for (const Case& k : cases) {
    // The lookup returns whether the parameter exists and writes the value only if it does, which
    // is how choosePose can tell a missing parameter from one that is 0.
    const int pose = choosePose(c, [&](std::string_view name, float& v) {
      auto it = k.params.find(std::string(name));
      if (it == k.params.end()) return false;
      v = it->second;
      return true;
    });
    EXPECT_EQ(pose, k.pose);
  }
}

// ---- the shipped art ----

TEST(ShippedSprites, LoadAndKeepTheirNaturalSizes) {
  SpriteLibrary lib;
  // MS_SOURCE_DIR is a string literal joined to the path at compile time. A load error stops the
  // test here, before any lookup.
  ASSERT_EQ(lib.loadDirectory(MS_SOURCE_DIR "/scenes/sprites"), "");
  // Names and natural sizes other content relies on.
  const std::map<std::string, Vec2> contract{{"timen_run_1", {0.8f, 1.6f}},
                                             {"timen_run_2", {0.8f, 1.6f}},
                                             {"timen_run_3", {0.8f, 1.6f}},
                                             {"timen_jump", {0.8f, 1.6f}},
                                             {"timen_fall", {0.8f, 1.6f}},
                                             {"timen_dead", {0.8f, 1.6f}},
                                             {"tile_top", {1, 1}},
                                             {"tile_body", {1, 1}},
                                             {"tile_body_deep", {1, 1}},
                                             {"tile_ceiling", {1, 1}},
                                             {"floor_tile", {1, 1}},
                                             {"key", {0.62f, 0.3f}},
                                             {"element_1", {0.8f, 0.8f}},
                                             {"element_2", {0.8f, 0.8f}},
                                             {"element_3", {0.8f, 0.8f}},
                                             {"element_4", {0.8f, 0.8f}},
                                             {"element_5", {0.8f, 0.8f}},
                                             {"element_socket", {0.8f, 0.8f}},
                                             {"element_dim", {0.8f, 0.8f}},
                                             {"spikes", {1, 0.75f}},
                                             {"saw", {2.4f, 2.4f}},
                                             {"saw_post", {0.24f, 1}},
                                             {"turret", {1.2f, 0.8f}},
                                             {"bolt", {0.9f, 0.24f}},
                                             {"star_shuttle", {1.2f, 1.2f}},
                                             {"jump_pad", {1, 0.5f}},
                                             {"falling_block", {1, 1}},
                                             {"gear_far", {2, 2}},
                                             {"gear_near", {2, 2}},
                                             {"sky", {1, 1}},
                                             {"sun_glow", {1, 1}},
                                             {"stars", {8, 5}},
                                             {"mist", {1, 1}},
                                             {"vignette", {1, 1}},
                                             {"showcase", {1.6f, 2.2f}},
                                             {"star_big", {1, 1}},
                                             {"portal", {2, 2}},
                                             {"particle_dot", {1, 1}},
                                             {"spark", {1, 1}},
                                             {"hud_panel", {100, 100}},
                                             {"hud_key_icon", {0.62f, 0.32f}},
                                             {"logo_gear", {1, 1}}};
  // A missing name ends the test at once, since its size could not be read; a wrong size is
  // reported and the loop goes on.
  for (const auto& [name, size] : contract) {
    const SpriteDef* s = lib.find(name);
    ASSERT_NE(s, nullptr) << name;
    EXPECT_EQ(s->size, size) << name;
  }
  ASSERT_NE(lib.controller("timen"), nullptr);
  // Tiles fill their square exactly (the track has no seams); the top tile's rail stays inside.
  for (const char* tile :
       {"tile_top", "tile_body", "tile_body_deep", "tile_ceiling", "floor_tile"}) {
    // Bounds are checked apart from the declared size: a tile can claim 1 by 1 and still be drawn
    // smaller or larger. Centred on the origin, a full tile reaches 0.5 each way.
    const SpriteBounds b = lib.find(tile)->bounds;
    EXPECT_FLOAT_EQ(b.minX, -0.5f) << tile;
    EXPECT_FLOAT_EQ(b.maxY, 0.5f) << tile;
    EXPECT_FLOAT_EQ(b.minY, -0.5f) << tile;
  }
}

// Sprites are painted on several threads at once when a scene starts: each painting is the
// same, byte for byte, as one painted alone, text (whose fonts the threads share) included.
TEST(ShippedSprites, PaintingsOnManyThreadsAtOnceEqualPaintingsAlone) {
  SpriteLibrary lib;
  ASSERT_EQ(lib.loadDirectory(MS_SOURCE_DIR "/scenes/sprites"), "");
  // Each entry is a sprite and its scale. Some sprites appear at two scales, so threads may work
  // on the same definition at different sizes.
  const std::vector<std::pair<std::string, float>> paintings = {
      {"logo_title", 0.5f}, {"logo_title", 0.75f}, {"l2_clock_far", 90},
      {"l2_clock_far", 60}, {"gear_far", 40},      {"sky", 300}};
  // Runs both on the test's own thread and on the workers, all sharing one library, so find and
  // rasterise must bear being called at the same time.
  auto words = [&](const std::pair<std::string, float>& p) {
    const SpriteDef* s = lib.find(p.first);
    EXPECT_NE(s, nullptr) << p.first;
    if (!s) return std::vector<std::uint32_t>{};
    const SpriteImage img = lib.rasterise(*s, p.second, p.second);
    // Converted at its own size, so the words compared come straight from the painted pixels
    // without stretching.
    return img.pixels.toArgb8(img.pixels.width(), img.pixels.height());
  };
  std::vector<std::vector<std::uint32_t>> alone;
  // The reference paintings are finished before any thread starts.
  for (const auto& p : paintings) alone.push_back(words(p));
  constexpr std::size_t kThreads = 6;
  // Sized in full beforehand: each thread writes only its own row of slots and nothing is
  // reallocated, so the writes need no lock.
  std::vector<std::vector<std::vector<std::uint32_t>>> together(
      kThreads, std::vector<std::vector<std::uint32_t>>(paintings.size()));
  {
    // A jthread joins when destroyed, so the end of this block waits for every painting. Comparing
    // inside the block would read slots still being written.
    std::vector<std::jthread> threads;
    for (std::size_t t = 0; t < kThreads; ++t) {
      // The thread number is captured by value because the loop changes it; the rest is captured
      // by reference and outlives the threads.
      threads.emplace_back([&, t] {
        // Each thread in its own order, so different paintings overlap.
        for (std::size_t k = 0; k < paintings.size(); ++k) {
          // Thread 2, for example, paints 2, 3, 4, 5, 0, 1. Every thread still makes every
          // painting once.
          const std::size_t i = (k + t) % paintings.size();
          together[t][i] = words(paintings[i]);
        }
      });
    }
  }
  for (std::size_t t = 0; t < kThreads; ++t) {
    for (std::size_t i = 0; i < paintings.size(); ++i) {
      EXPECT_EQ(together[t][i], alone[i]) << paintings[i].first << " on thread " << t;
    }
  }
  // Text was painted at all (the fonts are there).
  EXPECT_TRUE(
      std::any_of(alone[0].begin(), alone[0].end(), [](std::uint32_t w) { return w >> 24; }));
}

TEST(ShippedSprites, RunnerControllerRunsJumpsAndFalls) {
  SpriteLibrary lib;
  ASSERT_EQ(lib.loadDirectory(MS_SOURCE_DIR "/scenes/sprites"), "");
  const ControllerDef& c = *lib.controller("timen");
  auto pose = [&](std::map<std::string, float> params) {
    const int i = choosePose(c, [&](std::string_view name, float& v) {
      auto it = params.find(std::string(name));
      if (it == params.end()) return false;
      v = it->second;
      return true;
    });
    // A negative index means that no pose held; it gives an empty list instead of indexing the
    // poses with it.
    return i < 0 ? std::vector<std::string>{} : c.poses[static_cast<std::size_t>(i)].frames;
  };
  EXPECT_EQ(pose({{"grounded", 0}, {"vy", 4}}), std::vector<std::string>{"timen_jump"});
  EXPECT_EQ(pose({{"grounded", 0}, {"vy", -4}}), std::vector<std::string>{"timen_fall"});
  // Only the number of frames is fixed for running, so the frames themselves can be renamed or
  // reordered.
  EXPECT_EQ(pose({{"grounded", 1}, {"Speed", 10}}).size(), 4u);
  // The same values as the running case plus dead: the dead pose must be listed ahead of the
  // running one to win.
  EXPECT_EQ(pose({{"grounded", 1}, {"Speed", 10}, {"dead", 1}}),
            std::vector<std::string>{"timen_dead"});
}

}  // namespace
}  // namespace ms
