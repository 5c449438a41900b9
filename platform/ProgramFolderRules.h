#pragma once
// The choice of the program folder, with every outside input passed in, so each way of
// choosing it can be exercised without moving the executable.

#include <string>

namespace lyrabell::programfolder {

// True when folder holds the shipped data: the file "default" or any "*.ppr" file.
bool HoldsShippedData(const std::string& folder);

// Copies the files and folders of from into to, creating to when needed, without replacing
// a file that already exists in to. False when to cannot be created.
bool Seed(const std::string& from, const std::string& to);

// home: LYRABELL_HOME or null. exeDir: the folder of the executable. userDir: the per-user
// data folder. The build puts the shipped data in <exeDir>/data, so that subfolder is "the
// executable's folder" here; an installed program finds its data in <exeDir>/../share/lyrabell,
// which seeds userDir.
std::string Choose(const char* home, const std::string& exeDir, const std::string& userDir);

}  // namespace lyrabell::programfolder
