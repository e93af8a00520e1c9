// The error map file: the sections placed so far in every memory of the
// script, compared whole with the time of writing masked.
#include <gtest/gtest.h>

#include "Message.h"
#include "OutputTestSupport.h"
#include "ToolRunSupport.h"

using namespace outputtest;
using testsupport::fileExists;
using testsupport::maskCreatedLine;
using testsupport::readFile;

namespace {

// Builds two code pages and one data bank. The 8-byte .code goes at 0x10 and the 6-byte vars_i at
// 0 in page0, and the 3-byte vars goes at 0x20 in gpr0. Nothing is placed in page1, so the map
// must still list it, with blank section columns.
void placeExample(OutputLink& link) {
  Memory& page0 = link.codePage("page0", 0, 0x7FF);
  link.codePage("page1", 0x800, 0xFFF);
  Memory& bank = link.dataBank("gpr0", 0x20, 0x7F);
  link.section(".code", Coff::code, 8);
  link.section("vars", Coff::idata, 3);
  link.place(page0, ".code", 0x10);
  link.place(page0, "vars_i", 0, 6);
  link.place(bank, "vars", 0x20);
}

// The time of writing is replaced by "<time>" before comparing. vars_i at 0x0000 is listed above
// .code at 0x0010 although .code was placed first. SHAREBANKS and ACCESSBANKS get only their
// heading because no such memory was made.
const char* const kExampleErrorMap =
    "VARNEL 4.42, Linker\n"
    "Linker Error Map File - Created <time>\n"
    "\n"
    "*Warning* - This is only a partial map file due to a link time error.\n"
    "   Only sections which were allocated prior to the error are shown below.\n"
    "\n"
    "CODEPAGES:\n"
    "    Memory      Start        End              Section    Address Size(Bytes)\n"
    " ---------  ---------  ---------            ---------  ---------  ---------\n"
    "     page0     0x0000     0x07ff               vars_i     0x0000     0x0006\n"
    "                                                .code     0x0010     0x0008\n"
    "\n"
    "     page1     0x0800     0x0fff                                           \n"
    "\n"
    "\n"
    "SHAREBANKS:\n"
    "\n"
    "DATABANKS:\n"
    "    Memory      Start        End              Section    Address Size(Bytes)\n"
    " ---------  ---------  ---------            ---------  ---------  ---------\n"
    "      gpr0     0x0020     0x007f                 vars     0x0020     0x0003\n"
    "\n"
    "\n"
    "ACCESSBANKS:\n"
    "\n";

TEST(ErrorMapFile, WholeFile) {
  OutputLink link;
  placeExample(link);
  link.c.cMapFile = link.cDir.file("app.map");
  // The file starts out with 4000 bytes of other content, so a whole-file match also proves the
  // old content is cut away rather than overwritten in part.
  testsupport::writeFile(link.c.cMapFile, std::string(4000, 'x'));
  link.cLinker.writeErrorMapFile();
  EXPECT_EQ(maskCreatedLine(readFile(link.c.cMapFile)), kExampleErrorMap);
}

TEST(ErrorMapFile, NothingPlacedYet) {
  OutputLink link;
  link.codePage("page0", 0, 0x7FF);
  link.dataBank("gpr0", 0x20, 0x7F);
  link.c.cMapFile = link.cDir.file("app.map");
  link.cLinker.writeErrorMapFile();
  // Only the tail is compared, so the lines above the memories, such as the warning, do not affect
  // this case.
  const std::string text = maskCreatedLine(readFile(link.c.cMapFile));
  const std::string memories =
      "CODEPAGES:\n"
      "    Memory      Start        End              Section    Address Size(Bytes)\n"
      " ---------  ---------  ---------            ---------  ---------  ---------\n"
      "     page0     0x0000     0x07ff                                           \n"
      "\n"
      "\n"
      "SHAREBANKS:\n"
      "\n"
      "DATABANKS:\n"
      "    Memory      Start        End              Section    Address Size(Bytes)\n"
      " ---------  ---------  ---------            ---------  ---------  ---------\n"
      "      gpr0     0x0020     0x007f                                           \n"
      "\n"
      "\n"
      "ACCESSBANKS:\n"
      "\n";
  // This guards the substr below: a text shorter than the expected tail would make substr start
  // past the end.
  ASSERT_GE(text.size(), memories.size());
  EXPECT_EQ(text.substr(text.size() - memories.size()), memories);
}

// cMapFile is left unset here, so the call must leave the directory empty.
TEST(ErrorMapFile, NoMapFileRequestedWritesNothing) {
  OutputLink link;
  placeExample(link);
  link.cLinker.writeErrorMapFile();
  EXPECT_TRUE(testsupport::directoryNames(link.cDir.path()).empty());
}

TEST(ErrorMapFile, UnopenableFileIsAnErrorAndTheLinkGoesOn) {
  OutputLink link;
  placeExample(link);
  // The directory "missing" is never made, so opening fails. The error is printed, counted once,
  // and the call returns normally.
  link.c.cMapFile = link.cDir.file("missing/app.map");
  testing::internal::CaptureStdout();
  link.cLinker.writeErrorMapFile();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Error - Could not open map file '" + link.c.cMapFile + "' for writing.\n");
  EXPECT_EQ(Message::errorCount(), 1);
}

TEST(ErrorMapFile, FailedWriteIsAnError) {
  OutputLink link;
  placeExample(link);
  // /dev/full opens but every write to it fails, so this reaches the write-failure message rather
  // than the open-failure one.
  link.c.cMapFile = "/dev/full";
  testing::internal::CaptureStdout();
  link.cLinker.writeErrorMapFile();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Error - Map file '/dev/full' could not be written.\n");
  EXPECT_EQ(Message::errorCount(), 1);
}

}  // namespace
