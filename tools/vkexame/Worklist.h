#pragma once

// vkexame worklist --ini VK7315.INI
//   the patients the worklist server of [DICOM] has scheduled for us, one
//   per line: name|ID|accession number|study UID|date|time|description
// vkexame agenda EXAME --acesso NUMERO --ini VK7315.INI
//   ties an exam to the scheduled step of that accession number (what the
//   wizard does when the operator picks the patient from the worklist)
int worklist(int argc, char **argv);
