// The messages of one recording's computation name the recording and are
// shown as errors.

#include "recordings/FileProblemMessages.h"

#include "support/RecordingFakes.h"

#include <gtest/gtest.h>

using namespace snv;
using namespace snv::test;

// Every text sent through the wrapper ends in box.errors, whether it came by showMessage or
// showError. The path is put after "Problem with file" when the text opens with that phrase.
TEST(FileProblemMessages, NameTheFileAndAreErrors)
{
    RecordingMessageBox box(true);
    TFileProblemMessages messages(box, "/survey/H1_20230105_123000.wav");
    messages.showMessage("Problem with file: FFT set-up failed (status 3)");
    messages.showError("Problem with file: 12 samples were not numbers (NaN or infinite) and were taken as 0");
    // A text that does not open with "Problem with file:" is passed on unchanged.
    messages.showMessage("/survey/H1_20230105_123000.wav is not a readable file and can't be processed.");
    EXPECT_EQ(box.errors,
              (std::vector<std::string>{
                  "Problem with file /survey/H1_20230105_123000.wav: FFT set-up failed (status 3)",
                  "Problem with file /survey/H1_20230105_123000.wav: 12 samples were not numbers (NaN or infinite) "
                  "and were taken as 0",
                  "/survey/H1_20230105_123000.wav is not a readable file and can't be processed."}));
    // Errors are also recorded as messages, so the two lists must be equal.
    EXPECT_EQ(box.messages, box.errors);
    // Questions reach the box unchanged, with no path added.
    EXPECT_TRUE(messages.askYesNo("Go on?"));
    EXPECT_EQ(box.questions, std::vector<std::string>{"Go on?"});
    // problemWithFile puts the name between "Problem with file" and the colon.
    EXPECT_EQ(problemWithFile("a.wav", "Sampling rate out of range"),
              "Problem with file a.wav: Sampling rate out of range");
}
