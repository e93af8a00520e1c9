/*
 * Checks what Message::report and Message::reportStream print to standard output and count for
 * each kind under the quiet and verbose flags, and that fatal reports and Message::exit end the
 * process with the expected status. It also starts a separate probe program to check the whole
 * output and status of runs that end through the reporter. The fixture resets the reporter's
 * shared flags and counts before and after each test, since they persist between calls.
 */
#include "Message.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "TextStream.h"

namespace {

class MessageTest : public ::testing::Test {
 protected:
  void SetUp() override { Message::resetForTests(); }
  void TearDown() override { Message::resetForTests(); }

  // Standard output of the reports made by `body`.
  template <typename Body>
  static std::string output(Body body) {
    ::testing::internal::CaptureStdout();
    // Only the output of body is returned, because capture starts just before it and stops just
    // after.
    body();
    return ::testing::internal::GetCapturedStdout();
  }
};

TEST_F(MessageTest, KindsArePrintedAndCounted) {
  struct Case {
    bool quiet;
    bool verbose;
    int kind;
    std::string printed;
    int errors;
    unsigned warnings;
  };
  // Errors print even when quiet. Plain warnings print unless quiet, and verbose warnings print
  // only when verbose and not quiet. Every warning is counted whether or not it is printed, and
  // kinds 3 and -1 neither print nor count.
  const Case cases[] = {
      {false, false, msgError, "Error - text\n", 1, 0},
      {true, false, msgError, "Error - text\n", 1, 0},
      {true, true, msgError, "Error - text\n", 1, 0},
      {false, false, msgWarning, "Warning - text\n", 0, 1},
      {false, true, msgWarning, "Warning - text\n", 0, 1},
      {true, false, msgWarning, "", 0, 1},
      {false, false, msgVerboseWarning, "", 0, 1},
      {false, true, msgVerboseWarning, "Warning - text\n", 0, 1},
      {true, true, msgVerboseWarning, "", 0, 1},
      {false, true, 3, "", 0, 0},
      {false, true, -1, "", 0, 0},
  };
  for (const Case& c : cases) {
    // Reset for each row, since the counts and flags from the previous row would otherwise carry
    // over.
    Message::resetForTests();
    Message::setQuiet(c.quiet);
    Message::setVerbose(c.verbose);
    const std::string printed =
        output([&] { Message::report(c.kind, "Where::never()", "text", false); });
    EXPECT_EQ(printed, c.printed) << "kind " << c.kind << " quiet " << c.quiet;
    EXPECT_EQ(Message::errorCount(), c.errors) << "kind " << c.kind;
    EXPECT_EQ(Message::warningCount(), c.warnings) << "kind " << c.kind;
  }
}

TEST_F(MessageTest, TextIsPrintedUnchanged) {
  const std::string text = "  'quoted' \"and\" %d %s\tend ";
  EXPECT_EQ(output([&] { Message::report(msgError, "x()", text, false); }),
            "Error - " + text + "\n");
}

TEST_F(MessageTest, FlagsKeepTheLastValue) {
  EXPECT_FALSE(Message::isQuiet());
  Message::setQuiet(true);
  EXPECT_TRUE(Message::isQuiet());
  Message::setQuiet(false);
  EXPECT_FALSE(Message::isQuiet());
}

TEST_F(MessageTest, CountsOnlyGrow) {
  output([] {
    for (int i = 0; i < 3; ++i) Message::report(msgError, "", "e", false);
    for (int i = 0; i < 4; ++i) Message::report(msgVerboseWarning, "", "w", false);
    Message::report(msgWarning, "", "w", false);
  });
  EXPECT_EQ(Message::errorCount(), 3);
  // The four verbose warnings are counted even though none is printed without the verbose flag, so
  // 4 + 1 gives 5.
  EXPECT_EQ(Message::warningCount(), 5u);
}

TEST_F(MessageTest, ReportStreamTakesTheTextUpToTheNul) {
  TextStream stream;
  stream << "Coff file '"
         << "a.o"
         << "' could not read " << 12 << " bytes." << '\0' << "ignored";
  EXPECT_EQ(output([&] { Message::reportStream(msgError, "Coff::make()", stream, false); }),
            "Error - Coff file 'a.o' could not read 12 bytes.\n");
  // reportStream empties the stream once it has reported, and the text after the NUL is dropped.
  EXPECT_TRUE(stream.str().empty());
  EXPECT_EQ(Message::errorCount(), 1);

  TextStream withoutNul;
  withoutNul << "plain";
  EXPECT_EQ(output([&] { Message::reportStream(msgWarning, "", withoutNul, false); }),
            "Warning - plain\n");
}

TEST_F(MessageTest, FatalReportEndsWithStatusOne) {
  EXPECT_EXIT(Message::report(msgError, "x()", "bad", true), ::testing::ExitedWithCode(1), "");
  // A fatal report of kind 3 prints nothing, yet it still ends with status 1.
  EXPECT_EXIT(Message::report(3, "x()", "", true), ::testing::ExitedWithCode(1), "");
  EXPECT_EXIT(Message::exit(7), ::testing::ExitedWithCode(7), "");
}

// The whole standard output and exit status of a run of the probe program.
struct ProbeCase {
  std::vector<std::string> steps;
  std::string output;
  int status;
};

TEST(MessageRun, OutputAndStatusOfWholeRuns) {
  // The summary comes at exit or on a fatal report. The Errors line always shows, the Warnings
  // line only with verbose, and neither shows when quiet. A run with an error exits with 1 even
  // after exit:0.
  const ProbeCase cases[] = {
      // Three warnings, no error: the summary with and without verbose.
      {{"verbose", "report:2:0:a", "report:2:0:b", "report:1:0:c", "exit:0"},
       "Warning - a\nWarning - b\nWarning - c\nErrors    : 0\nWarnings  : 3\n\n", 0},
      {{"report:2:0:a", "report:2:0:b", "report:1:0:c", "exit:0"},
       "Warning - a\nWarning - b\nErrors    : 0\n\n", 0},
      // Quiet: errors still show, warnings and the summary do not.
      {{"quiet", "verbose", "report:2:0:w", "report:1:0:v", "report:0:0:e", "exit:1"},
       "Error - e\n", 1},
      {{"quiet", "report:0:1:fatal"}, "Error - fatal\n", 1},
      // A fatal report prints the summary and ends the run at once.
      {{"report:0:1:stop", "report:0:0:never"}, "Error - stop\nErrors    : 1\n\n", 1},
      {{"verbose", "report:2:1:w"}, "Warning - w\nErrors    : 0\nWarnings  : 1\n\n", 1},
      {{"report:3:1:nothing"}, "Errors    : 0\n\n", 1},
      {{"stream:0:1:streamed"}, "Error - streamed\nErrors    : 1\n\n", 1},
      // Exit keeps its status, but a run that reported an error never ends with 0.
      {{"exit:0"}, "Errors    : 0\n\n", 0},
      {{"exit:5"}, "Errors    : 0\n\n", 5},
      {{"report:0:0:e", "exit:0"}, "Error - e\nErrors    : 1\n\n", 1},
      {{"quiet", "report:0:0:e", "exit:0"}, "Error - e\n", 1},
      {{"report:2:0:w", "exit:0"}, "Warning - w\nErrors    : 0\n\n", 0},
      // Non-fatal reports return to the caller.
      {{"report:0:0:e"}, "Error - e\nreturned\n", 0},
  };
  for (const ProbeCase& c : cases) {
    // Each case runs the probe as its own process, so fatal reports and exits can be seen without
    // ending this test; standard error must stay empty.
    const testsupport::RunResult run = testsupport::runProgram(MESSAGE_PROBE, c.steps);
    std::string steps;
    for (const std::string& step : c.steps) steps += step + " ";
    EXPECT_EQ(run.output, c.output) << steps;
    EXPECT_EQ(run.status, c.status) << steps;
    EXPECT_EQ(run.errors, "") << steps;
  }
}

}  // namespace
