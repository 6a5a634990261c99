// TLangType: the language of a component's messages and captions.
#pragma once

enum TLangType { ltFrench, ltEnglish };
