#pragma once

#include <QString>

// The maker's internet domain, for its web site and its mail.
inline constexpr char MakerDomain[] = "cardivex.com";

// Every page address the program knows: the maker's site and the search engine. Tests point
// them at a server of their own with setSiteAddresses.
struct SiteAddresses {
    QString maker = QStringLiteral("http://www.") + QLatin1String(MakerDomain); // no closing "/"
    QString searchEngine = QStringLiteral("http://www.google.com");             // no closing "/"
    QString searchClient = QStringLiteral("partner-pub-cardivex");              // the maker's search-partner id
};

const SiteAddresses& siteAddresses();
// Returns the addresses it replaced.
SiteAddresses setSiteAddresses(const SiteAddresses& addresses);

inline const QString DonatePath = QStringLiteral("/donate.html");
inline const QString OnlineHelpPath = QStringLiteral("/cardivex/cardivex-help.html");
inline const QString CoBrandPath = QStringLiteral("/co-brand.html");
inline const QString DownloadPath = QStringLiteral("/cardivex/download-cardivex.html");
inline const QString SearchPath = QStringLiteral("/custom");
inline const QString SearchLogoPath = QStringLiteral("/logos/Logo_25wht.gif");

// Where advertisers write; shown in the banner, never opened.
inline const QString AdvertisingMailAddress = QStringLiteral("ads@") + QLatin1String(MakerDomain);

inline QString HomePageAddress() { return siteAddresses().maker; }
inline QString DonatePageAddress() { return siteAddresses().maker + DonatePath; }
inline QString OnlineHelpAddress() { return siteAddresses().maker + OnlineHelpPath; }
inline QString CoBrandPageAddress() { return siteAddresses().maker + CoBrandPath; }
inline QString DownloadPageAddress() { return siteAddresses().maker + DownloadPath; }
inline QString SearchHomeAddress() { return siteAddresses().searchEngine; }
inline QString SearchRequestAddress() { return siteAddresses().searchEngine + SearchPath; }
inline QString SearchLogoAddress() { return siteAddresses().searchEngine + SearchLogoPath; }
