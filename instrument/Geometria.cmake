# Millimetres per frontal-image pixel in the plane of the corneal apex: the
# virtual camera's scale (see instrument/core/Geometria.h). The demo
# configuration and the map modules read it as FATORCORRECAO.
set(VK_FATOR_CORRECAO "0.024")
