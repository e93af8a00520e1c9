// The one channel through which the script and command-line reader hands
// every setting to the object that does the link. The reader checks only the
// form of a setting; the client decides whether it is acceptable. The first
// fourteen operations return false with a message in `error` when they refuse.
#pragma once

#include <cstdint>
#include <string>

class Memory;
class LinearMemory;
class SectionDesc;
class StackDesc;

class ParserClient {
 public:
  virtual bool setMinHeapSize(std::uint32_t size, std::string& error) = 0;
  virtual bool setMapFile(const std::string& fileName, std::string& error) = 0;
  virtual bool setOutputFile(const std::string& fileName, std::string& error) = 0;
  virtual bool addObjectFile(const std::string& fileName, std::string& error) = 0;
  virtual bool addLibraryFile(const std::string& fileName, std::string& error) = 0;
  virtual bool addCodePage(const Memory& memory, std::string& error) = 0;
  virtual bool addLinearMemory(const LinearMemory& memory, std::string& error) = 0;
  virtual bool addDataBank(const Memory& memory, std::string& error) = 0;
  virtual bool addShareBank(const Memory& memory, std::string& error) = 0;
  virtual bool addAccessBank(const Memory& memory, std::string& error) = 0;
  virtual bool addSectionDesc(const SectionDesc& section, std::string& error) = 0;
  virtual bool setStackDesc(const StackDesc& stack, std::string& error) = 0;
  virtual bool addLibPath(const std::string& directory, std::string& error) = 0;
  virtual bool setStrip(bool strip, std::string& error) = 0;
  virtual void defineSymbol(const std::string& name, std::uint32_t value) = 0;
  virtual void addModInit(const std::string& name, std::uint32_t value) = 0;
  virtual void addStripSection(const std::string& sectionName) = 0;

 protected:
  // Clients are never destroyed through this interface.
  ~ParserClient() = default;
};
