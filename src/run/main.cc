// qdlbanr: writes a statistics banner for every file area of the board.
#include <exception>
#include <new>

#include "platform/console.h"
#include "platform/errors.h"
#include "platform/failure.h"
#include "platform/platform.h"
#include "platform/system.h"
#include "run/long_options.h"
#include "run/run_driver.h"

int main(int argc, char** argv) {
  std::unique_ptr<qdl::Platform> platform = qdl::MakeSystemPlatform(argc, argv);
  qdl::SetPlatform(platform.get());
  // --help, --version and unknown --options are answered from the command
  // line alone, before the console or any file is touched.
  const qdl::LongOptionChoice choice = qdl::ChooseLongOption();
  if (choice.Kind != qdl::LongOption::kNone) return qdl::AnswerLongOption(choice);
  int code = qdl::kGeneralFailure;
  try {
    qdl::InitConsole();
    qdl::RunDriver();
  } catch (const qdl::RunEnd& end) {
    code = end.Code;
  } catch (const std::bad_alloc&) {
    qdl::Os().WriteError("qdlbanr: out of memory\n");
    code = qdl::kNotEnoughMemory;
  }
  qdl::TheConsole().Restore();
  return code;
}
