#pragma once

#include <string>

// Prints the browser's index of the exams folder (text or JSON); 0 on success.
int indice(int argc, char **argv, const std::string &pasta, bool emJson);
