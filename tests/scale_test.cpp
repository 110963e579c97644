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

TEST(Scale, KeepsControlsThatMeetInTheDesignMeeting) {
  const Scale scale{.factor = 1.25};
  // Label2 (54, 31 high) and Label3 (85): 67.5 and 106.25 on the screen.
  EXPECT_EQ(scale.Edge(54) + scale.Length(54, 31), scale.Edge(85));
  EXPECT_EQ(scale.Edge(85), 106);
  EXPECT_EQ(scale.Pixels(13), 16.25);
}

TEST(Scale, ChangesNothingAtOne) {
  const Scale scale;
  for (int design : {0, 4, 13, 29, 455}) {
    EXPECT_EQ(scale.Edge(design), design);
    EXPECT_EQ(scale.Length(design, 31), 31);
  }
}

}  // namespace
}  // namespace gui
