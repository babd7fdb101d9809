#pragma once

// Whether a file chooser opens a file or names one to write.
enum class FileChoice { Open, Save };
