#include "QelFileIcon.h"

void TQelFileIcon::Assign(const TQelFileIcon& Source)
{
    FIconFileName = Source.FIconFileName;
    FIconIndex = Source.FIconIndex;
}
