#pragma once
// The currencies prices are kept in (the currency-price table's column names).
#include <cstdint>
#include <string>

namespace dh {

enum class CurrencyEnum : int32_t { USD = 0, CNY = 1, INR = 2, KRW = 3 };

inline std::string CurrencyName(CurrencyEnum currency) {
    switch (currency) {
        case CurrencyEnum::USD:
            return "USD";
        case CurrencyEnum::CNY:
            return "CNY";
        case CurrencyEnum::INR:
            return "INR";
        case CurrencyEnum::KRW:
            return "KRW";
    }
    return "";
}

}  // namespace dh
