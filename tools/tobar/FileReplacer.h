// Replaces a file only once its new contents are complete: the contents go to
// a fresh temporary file beside it, which is renamed over the file at the
// end. A run that fails before that leaves the old file as it was and no
// temporary file behind.
#pragma once

#include <string>

class FileReplacer {
 public:
  explicit FileReplacer(std::string target);
  ~FileReplacer();
  FileReplacer(const FileReplacer&) = delete;
  FileReplacer& operator=(const FileReplacer&) = delete;

  // Creates the empty temporary file (with the target's permissions when the
  // target exists); false when it cannot be created.
  bool create();
  const std::string& temporaryName() const { return cTemporary; }
  // Renames the temporary file over the target; false when that fails (the
  // temporary file is then removed).
  bool commit();

 private:
  std::string cTarget;
  std::string cTemporary;  // empty until created, and again after commit
};
