#pragma once

// vkexame dicom EXAME --out PASTA [--ini VK7315.INI] [--fator F]
//               [--modulo axial|tangencial] [--clinica PASTA]
// Writes the exam's DICOM objects into PASTA; the UID root and the serial
// number come from [DICOM] of the settings file, the correction factor
// from its [VK7315] FATORCORRECAO (or --fator).
// vkexame pacs EXAME --ini VK7315.INI [...] sends them to the archive of
// its [DICOM] section instead; non-zero unless every object arrived.
int dicom(int argc, char **argv);
