// Decode rate on styled symbols: finders printed square, as rounded squares
// or round (a disc in a ring), the other modules as squares or as dots of
// 0.8 or 0.6 of a module, small (2.2 to 4 pixels a module), turned up to 30
// degrees and blurred by 0.3 to 0.5 of a module, with noise; Vornak beside
// zxing-cpp, per style. The same 48 poses for every style.
//
//   bench_styled [--list]   --list also prints every picture

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/PeerRead.h"
#include "engine/Vornak.h"
#include "tests/support/ReferenceSymbol.h"
#include "tests/support/Renderer.h"

int main(int argc, char** argv) {
  using namespace vornak;
  using TFinders = test::TStyle::TFinders;
  const bool list = argc > 1 && std::strcmp(argv[1], "--list") == 0;
  struct TPose {
    int32_t Version;
    double Module, Rotation, Blur;
  };
  // The fixed seed, with all poses drawn before the style loops, gives every style and every run
  // the same 48 poses.
  std::mt19937 random(77);
  const auto uniform = [&random](double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(random);
  };
  std::vector<TPose> poses;
  for (int32_t k = 0; k < 48; ++k) {
    // Versions cycle 3 to 8 with k, the module is 2.2 to 4 pixels, and the turn is up to 30
    // degrees either way. The blur is then set as a fraction of that module.
    TPose pose{3 + k % 6, uniform(2.2, 4.0), uniform(-30, 30), 0};
    pose.Blur = uniform(0.3, 0.5) * pose.Module;
    poses.push_back(pose);
  }
  std::printf("%-8s %-8s | %6s %6s %6s | %6s\n", "finders", "modules", "Vornak", "failed", "wrong",
              "zxing");
  int32_t allOurs = 0, allWrong = 0, allTheirs = 0, all = 0;
  for (const TFinders finders : {TFinders::Square, TFinders::Rounded, TFinders::Round})
    for (const double dots : {0.0, 0.8, 0.6}) {
      const char* name = finders == TFinders::Square    ? "square"
                         : finders == TFinders::Rounded ? "rounded"
                                                        : "round";
      // std::to_string(0.8) gives "0.800000", and the first three characters keep "0.8".
      const std::string modules =
          dots == 0 ? "squares" : "dots " + std::to_string(dots).substr(0, 3);
      int32_t ours = 0, wrong = 0, theirs = 0;
      for (size_t k = 0; k < poses.size(); ++k) {
        const TPose& pose = poses[k];
        const std::string text = "https://example.com/styled/" + std::to_string(1000 + k);
        const test::ReferenceSymbol symbol = test::Make(text, pose.Version, 1, k % 8);
        test::TRenderOptions o;
        // Styled's matrix is drawn at kStyleSubModules render cells per module: dividing by it
        // keeps one symbol module pose.Module pixels wide, and multiplying the quiet zone by it
        // keeps four modules.
        o.ModuleSize = pose.Module / test::kStyleSubModules;
        o.QuietZone = 4 * test::kStyleSubModules;
        o.RotationDegrees = pose.Rotation;
        o.BlurSigma = pose.Blur;
        o.NoiseSigma = 4;
        // The noise seed depends on the pose alone, so each style gets identical noise for a given
        // pose.
        o.Seed = static_cast<uint32_t>(k + 1);
        o.DarkColour = TBitmap::Rgb(30, 30, 30);
        o.LightColour = TBitmap::Rgb(230, 230, 230);
        const TBitmap bitmap =
            test::RenderBitmap(test::Styled(symbol.Matrix, {.Finders = finders, .Dots = dots}), o);
        TVornak component;
        const bool read = component.Decode(bitmap);
        const bool exact = read && component.ResultText() == text;
        ours += exact ? 1 : 0;
        // A read that gives other text than the one encoded is counted apart from a failure.
        wrong += read && !exact ? 1 : 0;
        const bool peer = bench::PeerReadsText(bitmap, text);
        theirs += peer ? 1 : 0;
        if (list)
          std::printf(
              "  %s %s v%d %.2f px/module turned %.0f blur %.2f px: Vornak %s zxing %s %s\n", name,
              modules.c_str(), pose.Version, pose.Module, pose.Rotation, pose.Blur,
              exact  ? "exact"
              : read ? "WRONG"
                     : "failed",
              peer ? "exact" : "failed", read ? component.Pass().c_str() : "");
      }
      // Failures are whatever remains of the 48 poses after exact and wrong reads.
      std::printf("%-8s %-8s | %6d %6d %6d | %6d\n", name, modules.c_str(), ours,
                  static_cast<int32_t>(poses.size()) - ours - wrong, wrong, theirs);
      // The flush prints each style's row as soon as it is done.
      std::fflush(stdout);
      allOurs += ours;
      allWrong += wrong;
      allTheirs += theirs;
      all += static_cast<int32_t>(poses.size());
    }
  std::printf("styled symbols: Vornak %d of %d (%d wrong), zxing-cpp %d\n", allOurs, all, allWrong,
              allTheirs);
  // Only wrong reads make the exit status 1; failures alone leave it 0.
  return allWrong == 0 ? 0 : 1;
}
