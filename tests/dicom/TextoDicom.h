// A DICOM element's value as text (all its values, "\" between them);
// empty when the element is absent.
#pragma once

#include <dcmtk/dcmdata/dcitem.h>

#include <string>

inline std::string TextoDicom(DcmItem &item, const DcmTagKey &tag)
{
    OFString v;
    item.findAndGetOFStringArray(tag, v);
    return v.c_str();
}
