#pragma once

#include <QList>
#include <QString>

#include <optional>

class ENetError;
class TDataSet;
class THttpClient;
class QWidget;

// Brazil's key in the country register (pais).
int CodigoPaisBrasil();

// The addresses of the postal-code and company-register web services: an installation setting,
// kept in "ConsultasWeb.ini" of the program folder, section [ConsultasWeb]:
//   CEP=http://host:port        query-string postal-code service ("/web_cep.php")
//   CEPXML=http://host:port     XML postal-code service ("/ws/<cep>/xml/")
//   CNPJ=http://host:port       company-register service ("/v1/cnpj/<cnpj>")
//   NomeCNPJ=...                the company-register service as its messages name it
//   TempoLimite=10000           milliseconds allowed to each request (connection included)
// No address: that service is unavailable. None is shipped with the program.
struct TServicosConsulta
{
    QString CEP;
    QString CEPXML;
    QString CNPJ;
    QString NomeCNPJ = QStringLiteral("consulta de CNPJ");
    int TempoLimiteMs = 10000;

    static QString ArquivoConfiguracao();
    static TServicosConsulta Le();

    // The client's time-outs for these services.
    void Configura(THttpClient &cliente) const;
};

// True for the failures that mean the service could not be reached in time (no connection, no
// answer within the time-out).
bool ServicoInalcancavel(const ENetError &erro);

inline const QString MensagemCEPIndisponivel = QStringLiteral("Serviço de consulta de CEP "
                                                              "indisponível.");
inline const QString MensagemCNPJIndisponivel = QStringLiteral("Serviço de consulta de CNPJ "
                                                               "indisponível.");

// Runs a control's exit handler (for a code edit, its lookup: the descriptions of its code).
void ExecutaSaida(QWidget *controle);

// Leaving the CEP edit of an address kept in a dataset: while the row is being inserted, or
// edited with a CEP other than the stored one, and while its street is empty, the address of the
// CEP is asked (TConsultaCEP, behind the wait window "Processando Dados"): the municipality's
// description edits are emptied, street and district filled (in capitals when Maiusculas), the
// municipality code set (0 when the service's code is not a number) and, above 0, the
// municipality edit's exit run (its name and UF looked up). A failure of the lookup is raised
// with nothing changed.
struct TEnderecoCEP
{
    TDataSet *DataSet = nullptr;
    QString CampoCep;
    QString CampoRua;
    QString CampoBairro;
    QString CampoMunicipio;
    QWidget *EditMunicipio = nullptr;
    QList<QWidget *> DescricoesMunicipio;
    bool Maiusculas = false;
};
void PreencheEnderecoCEP(const TEnderecoCEP &endereco);

// What the company-register dialog gives when the user imports it.
struct TDadosReceita
{
    QString Inscricao;
    QString Nome;
    QString Fantasia;
    QString Endereco;
    QString Numero;
    QString Complemento;
    QString Fone;
    QString Email;
    QString Cep;
    QString Bairro;
    QString Municipio;
    QString UF;
    QString DtAbertura;
};

// "Consultar" beside a party's document, first step: a document with a letter cannot be asked
// ("Consulta na Receita Federal nao suporta CNPJ alfanumerico.", information) and gives false.
bool DocumentoConsultavelReceita(const QString &documento);
// Then the company-register dialog with the document's digits, modal; the data when the user
// imported them.
std::optional<TDadosReceita> ConsultaDadosReceita(const QString &documento);

// The imported data written into the party row (par) being inserted or edited: the document
// (when Documento), name, trade name, street (street, number and complement), DDD and phone,
// e-mail, CEP, district, the municipality found by name and UF (0 when none; its description
// edits take the register's name and UF), the country Brazil and, when DataAbertura, the
// opening date (par_dt_abertura_sefaz).
struct TImportacaoReceita
{
    bool Documento = true;
    bool DataAbertura = false;
    QList<QWidget *> DescricoesMunicipio;
};
void ImportaDadosReceita(TDataSet &par, const TDadosReceita &dados,
                         const TImportacaoReceita &opcoes);
// The three together for a party row: false when the document could not be asked (the
// information was shown), true once the dialog closed, its data imported when the user chose
// to and the row is still being inserted or edited.
bool ConsultaReceitaParceiro(TDataSet &par, const TImportacaoReceita &opcoes);
