// A stand-in for the programs the driver starts. Copied into a directory
// under the name of one of them (_varnel, kestor, palude), it prints its own
// name on standard output, writes every word it received, argv[0] included,
// to "<name>.words" beside itself (each word ended by a line end), and then
// ends as "<name>.end" beside it says: an exit status, or "signal" to be
// killed by SIGKILL. Without that file it exits 0.
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

std::string ownPath() {
  char buffer[4096];
  ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) std::exit(120);
  return std::string(buffer, static_cast<size_t>(length));
}

std::string readWholeFile(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string path = ownPath();
  const std::string directory = path.substr(0, path.rfind('/') + 1);
  const std::string name = path.substr(directory.size());
  std::cout << name << std::endl;
  std::ofstream words(directory + name + ".words", std::ios::trunc);
  for (int i = 0; i < argc; ++i) words << argv[i] << '\n';
  words.close();

  const std::string end = readWholeFile(directory + name + ".end");
  if (end.rfind("signal", 0) == 0) ::kill(::getpid(), SIGKILL);
  return end.empty() ? 0 : std::atoi(end.c_str());
}
