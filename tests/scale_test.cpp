#include "gui/scale.h"

#include <gtest/gtest.h>

namespace gui {
namespace {

struct ResolutionCase {
  double dpi;
  double factor;
};

void PrintTo(const ResolutionCase& c, std::ostream* out) { *out << c.dpi << " dpi"; }

class DesktopResolution : public ::testing::TestWithParam<ResolutionCase> {};

TEST_P(DesktopResolution, ScalesTheDesignToTheNearestQuarter) {
  EXPECT_EQ(ScaleForResolution(GetParam().dpi).factor, GetParam().factor);
}

INSTANTIATE_TEST_SUITE_P(Resolutions, DesktopResolution,
                         ::testing::Values(ResolutionCase{72, 1}, ResolutionCase{96, 1},
                                           ResolutionCase{100, 1}, ResolutionCase{108, 1},
                                           ResolutionCase{108.1, 1.25}, ResolutionCase{120, 1.25},
                                           ResolutionCase{132, 1.25}, ResolutionCase{144, 1.5},
                                           ResolutionCase{168, 1.75}, ResolutionCase{192, 2},
                                           ResolutionCase{288, 3}));

// A design edge and a length from it, and both on the screen: edges to the nearest pixel (halves
// away from zero), a length as the distance between its two scaled edges.
struct EdgeCase {
  double factor;
  int start;
  int length;
  int edge;
  int scaled_length;
};

void PrintTo(const EdgeCase& c, std::ostream* out) {
  *out << c.start << " + " << c.length << " at " << c.factor;
}

class ScaledEdges : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(ScaledEdges, MeetWhereTheDesignsMeet) {
  const EdgeCase& c = GetParam();
  const Scale scale{.factor = c.factor};
  EXPECT_EQ(scale.Edge(c.start), c.edge);
  EXPECT_EQ(scale.Length(c.start, c.length), c.scaled_length);
}

INSTANTIATE_TEST_SUITE_P(
    Controls, ScaledEdges,
    ::testing::Values(
        // Label2 (54, 31 high) meets Label3 (85): 67.5 to 106.25 on the screen gives 68 and 106;
        // 38.75 rounded on its own would be 39, one pixel over Label3.
        EdgeCase{1.25, 54, 31, 68, 38},
        // 1.5 to 3: 2 and 3, one pixel where 1.5 rounded on its own would be 2.
        EdgeCase{1.5, 1, 1, 2, 1}, EdgeCase{1.75, 85, 25, 149, 44}, EdgeCase{2, 54, 31, 108, 62},
        EdgeCase{1.25, 0, 455, 0, 569}, EdgeCase{3, 7, 13, 21, 39}));

TEST(Scale, ScalesFontSizesWithoutRounding) { EXPECT_EQ(Scale{.factor = 1.25}.Pixels(13), 16.25); }

TEST(Scale, ChangesNothingAtOne) {
  const Scale scale;
  for (int design : {0, 4, 13, 29, 455}) {
    EXPECT_EQ(scale.Edge(design), design);
    EXPECT_EQ(scale.Length(design, 31), 31);
  }
}

}  // namespace
}  // namespace gui
