#pragma once

#include <QObject>

namespace fiscte {
class TFisCTe;
class TFisCTeDACTeRL;
} // namespace fiscte

// Owns the CT-e component with the settings every company shares: signing with OpenSSL and
// our XML signer (the certificate taken by its serial number from the certificate folder),
// transport through the program's HTTP client, the alert format, state "SP" until the
// company's settings are applied, no wait before consulting a receipt, "|" as line break and
// no technician's CSRT. Our DACTE is attached, so a CT-e prints.
class TDMFisCTe : public QObject
{
    Q_OBJECT
public:
    explicit TDMFisCTe(QObject *owner = nullptr);
    ~TDMFisCTe() override;

    fiscte::TFisCTe *FisCTe1;
    fiscte::TFisCTeDACTeRL *FisCTeDACTe1;
};
