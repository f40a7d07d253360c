// Replaced by the loader's first source file.
