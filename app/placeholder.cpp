// Replaced by the application's first source file.
