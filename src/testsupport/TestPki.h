#pragma once

// The test PKI, made with OpenSSL the first time a test asks for it and kept in the build folder
// (remade every day, never committed): the authority "AC TESTE LOCAL" and a foreign one, TLS
// server certificates, and A1 client certificates as PKCS#12 files, all with the password
// Senha.

#include <QByteArray>
#include <QString>

struct TTestPki
{
    static constexpr const char *Senha = "senha-teste";
    static constexpr const char *Cnpj = "12345678000195";
    static constexpr const char *CnpjFilial = "12345678000276";
    static constexpr const char *CnpjOutraRaiz = "11222333000181";
    static constexpr const char *OutroHost = "outro.teste.invalid";

    QString Pasta;
    QString CaPem;         // "AC TESTE LOCAL"
    QString PastaCA;       // the same authority, named by subject hash (a CA folder)
    QString CaEstranhaPem; // "AC ESTRANHA DE TESTE"

    // TLS servers (certificate PEM, key PEM)
    QString ServidorCert, ServidorChave;           // 127.0.0.1 and localhost, by AC TESTE LOCAL
    QString ServidorOutroCert, ServidorOutroChave; // OutroHost only, by AC TESTE LOCAL
    QString ServidorEstranhoCert, ServidorEstranhoChave; // 127.0.0.1, by the foreign authority

    // A1 client "EMPRESA TESTE LTDA:12345678000195" (PKCS#12)
    QString Pfx;                       // AES-256 / PBKDF2 / SHA-256 MAC
    QString PfxLegado;                 // RC2-40 and 3DES / SHA-1 MAC (needs the legacy provider)
    QString PfxVencido;                // expired yesterday
    QString PfxVencendo;               // ten days of validity left
    QString PfxOutraRaiz;              // "OUTRA EMPRESA LTDA:11222333000181"
    QString PfxFilial;                 // "EMPRESA TESTE LTDA:12345678000276"
    QString PfxEstranho;               // "EMPRESA TESTE LTDA:12345678000195" by the foreign one
    QString PfxAutoassinado;           // "EMPRESA TESTE LTDA:12345678000195", its own issuer
    QString PfxSemChave;               // the certificate only
    QString ClienteCert, ClienteChave; // the A1 of Pfx as PEM files

    static QByteArray Ler(const QString &arquivo);
};

// The PKI of this build folder, made when missing or older than today (safe across processes).
const TTestPki &PkiTeste();

// xmlsec1 --verify of a signed document with the authority "AC TESTE LOCAL", the element named
// by its Id attribute (infNFe, infEvento …); true when it accepts, its report in `saida`.
bool XmlSecVerifica(const QString &xml, const QString &elementoId, QString *saida = nullptr);
