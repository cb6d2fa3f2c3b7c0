/*
 * Connects the registration screens with the postal-code and company-register lookups. Le reads
 * the service settings and Configura puts their limits on an HTTP client. The CEP path runs a
 * blocking lookup and writes its answer into the dataset's current row. The company path goes from
 * the document check to a modal dialog, whose edits are copied into a plain structure and then
 * into the party row. Both paths change fields only in a row being inserted or edited, and leave
 * posting it to the caller.
 */
#include "registrations/ConsultasExternas.h"

#include "core/data/ConsultaSQL.h"
#include "core/forms/FormAguarde.h"
#include "core/forms/FormMens.h"
#include "core/listings/EstadoLookup.h"
#include "core/text/Texto.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/net/HttpClient.h"
#include "platform/net/NetError.h"
#include "platform/rtl/SysUtils.h"
#include "platform/system/IniFile.h"
#include "platform/system/Paths.h"
#include "platform/ui/Control.h"
#include "platform/ui/Edit.h"
#include "registrations/ConsultaCEP.h"
#include "registrations/FormConsultaCNPJReceita2.h"
#include "registrations/TelaPapelParceiro.h"

#include <QDateTime>
#include <QtGlobal>

#include <memory>

namespace {

const QString Secao = QStringLiteral("ConsultasWeb");

} // namespace

int CodigoPaisBrasil()
{
    return 1;
}

QString TServicosConsulta::ArquivoConfiguracao()
{
    return ProgramFile(QStringLiteral("ConsultasWeb.ini"));
}

TServicosConsulta TServicosConsulta::Le()
{
    // The file is read anew at each call, so a changed setting reaches the next lookup that calls
    // Le. A TempoLimite of 100 is raised to 500 and one of 300000 lowered to 120000.
    TMemIniFile ini(ArquivoConfiguracao());
    TServicosConsulta s;
    s.CEP = ini.ReadString(Secao, QStringLiteral("CEP")).trimmed();
    s.CEPXML = ini.ReadString(Secao, QStringLiteral("CEPXML")).trimmed();
    s.CNPJ = ini.ReadString(Secao, QStringLiteral("CNPJ")).trimmed();
    // A missing or blank name keeps the structure's default, so messages always have something to
    // call the service.
    const QString nome = ini.ReadString(Secao, QStringLiteral("NomeCNPJ")).trimmed();
    if (!nome.isEmpty())
        s.NomeCNPJ = nome;
    // Between half a second and two minutes: a request never waits for ever.
    s.TempoLimiteMs =
        qBound(500, ini.ReadInteger(Secao, QStringLiteral("TempoLimite"), s.TempoLimiteMs), 120000);
    return s;
}

void TServicosConsulta::Configura(THttpClient &cliente) const
{
    cliente.SetConnectTimeout(TempoLimiteMs);
    cliente.SetTimeout(TempoLimiteMs);
    // The answers are a few hundred bytes; nothing larger is read.
    cliente.SetMaxResponseSize(1024 * 1024);
}

bool ServicoInalcancavel(const ENetError &erro)
{
    // Other kinds, such as Canceled, are not covered, and callers keep the error's own message for
    // them.
    return erro.Kind() == ENetError::TKind::Connection || erro.Kind() == ENetError::TKind::Timeout;
}

// ---------------------------------------------------------------------------------------------
// The screens' side of the lookups

namespace {

// A text for a column, cut to the column's size (a longer text would be refused on saving).
void DefineTexto(TField &campo, const QString &texto)
{
    // A size of 0 or less is taken as no limit; a column of size 40 receives the first 40
    // characters.
    campo.SetAsString(campo.Size() > 0 ? texto.left(campo.Size()) : texto);
}

} // namespace

void ExecutaSaida(QWidget *controle)
{
    // A null pointer, a widget that is not a TControl and a control without a handler are all
    // passed over silently.
    if (auto *c = dynamic_cast<TControl *>(controle); c && c->OnExit)
        c->OnExit(controle);
}

void PreencheEnderecoCEP(const TEnderecoCEP &e)
{
    TDataSet &d = *e.DataSet;
    if (!EditandoOuInserindo(&d))
        return;
    TField &cep = d.FieldByName(e.CampoCep);
    // A row posted to the cache but not yet applied can be in dsEdit as well; usInserted keeps it
    // from being treated as a stored row, so its address is still looked up when the CEP equals
    // the old value.
    if (d.State() == dsEdit && d.UpdateStatus() != usInserted &&
        cep.AsString() == cep.OldValue().AsString())
        return;
    // A street already filled is not overwritten, even when the CEP was changed.
    if (!d.FieldByName(e.CampoRua).AsString().trimmed().isEmpty())
        return;
    // The wait window only while the service is asked: a listing the municipality's exit may
    // open comes after it.
    std::optional<TConsultaCEP> consulta;
    // The lookup runs in its constructor, so the optional lets it be created inside the try and
    // used after it. The window is closed on both paths, before the exception goes on or the
    // fields are filled.
    MostraAguarde(2);
    try {
        consulta.emplace(cep.AsString());
    } catch (...) {
        FechaAguarde();
        throw;
    }
    FechaAguarde();
    // Starts only after the lookup has succeeded, so a failed one leaves the old descriptions and
    // fields in place.
    for (QWidget *descricao : e.DescricoesMunicipio)
        DefineTextoControle(descricao, QString());
    DefineTexto(d.FieldByName(e.CampoRua),
                e.Maiusculas ? consulta->logradouro.toUpper() : consulta->logradouro);
    DefineTexto(d.FieldByName(e.CampoBairro),
                e.Maiusculas ? consulta->bairro.toUpper() : consulta->bairro);
    const int municipio = consulta->CodigoMunicipio();
    // Written even when it is 0, so that the municipality of an earlier address does not stay
    // beside the new street.
    d.FieldByName(e.CampoMunicipio).SetAsInteger(municipio);
    if (municipio > 0)
        ExecutaSaida(e.EditMunicipio);
}

bool DocumentoConsultavelReceita(const QString &documento)
{
    // Must come before ConsultaDadosReceita, which keeps only the digits: a document such as
    // "12ABC345" would otherwise be asked as "12345", a different number.
    if (!ContemLetra(documento))
        return true;
    MostraMensagem(QStringLiteral("Consulta na Receita Federal nao suporta CNPJ alfanumerico."),
                   MENS_INFORMACAO);
    return false;
}

std::optional<TDadosReceita> ConsultaDadosReceita(const QString &documento)
{
    std::unique_ptr<TFormConsultaCNPJReceita2> dialogo(
        CreateForm<TFormConsultaCNPJReceita2>(nullptr));
    // The dialog has no parent and belongs to the unique_ptr, so its edits are copied into the
    // result before it is destroyed on return.
    dialogo->Edit_CNPJ->SetText(ExtraiDigitos(documento));
    dialogo->ShowModal();
    if (!dialogo->Importar)
        return std::nullopt;
    TDadosReceita dados;
    dados.Inscricao = dialogo->Edit_Inscricao->Text();
    dados.Nome = dialogo->Edit_Nome->Text();
    dados.Fantasia = dialogo->Edit_Fantasia->Text();
    dados.Endereco = dialogo->Edit_Endereco->Text();
    dados.Numero = dialogo->Edit_Numero->Text();
    dados.Complemento = dialogo->Edit_Complemento->Text();
    dados.Fone = dialogo->Edit_Fone->Text();
    dados.Email = dialogo->Edit_email->Text();
    dados.Cep = dialogo->Edit_Cep->Text();
    dados.Bairro = dialogo->Edit_Bairro->Text();
    dados.Municipio = dialogo->Edit_Minicipio->Text();
    dados.UF = dialogo->Edit_UF->Text();
    dados.DtAbertura = dialogo->Edit_DtAbertura->Text();
    return dados;
}

void ImportaDadosReceita(TDataSet &par, const TDadosReceita &dados,
                         const TImportacaoReceita &opcoes)
{
    auto campo = [&par](const char *nome) -> TField & {
        return par.FieldByName(QString::fromLatin1(nome));
    };
    if (opcoes.Documento) {
        const QString inscricao = ExtraiDigitos(dados.Inscricao);
        // Compared by digits alone, so a document stored with punctuation is not rewritten when
        // its number is the same: "12.345" and "12345" count as equal.
        if (ExtraiDigitos(campo("parcnpjcpf").AsString()) != inscricao)
            DefineTexto(campo("parcnpjcpf"), inscricao);
    }
    DefineTexto(campo("pardes"), dados.Nome);
    DefineTexto(campo("parfan"), dados.Fantasia);
    // The trim removes the blank left by an empty complement: "RUA A", "10" and "" give "RUA A
    // 10".
    DefineTexto(campo("parrua"), (dados.Endereco + QLatin1Char(' ') + dados.Numero +
                                  QLatin1Char(' ') + dados.Complemento)
                                     .trimmed());
    // The first two digits are taken as the area code: "(11) 3333-4444" becomes "1133334444", then
    // "11" and "33334444".
    const QString fone = ExtraiDigitos(dados.Fone);
    DefineTexto(campo("pardddfone"), fone.left(2));
    DefineTexto(campo("parfone"), fone.mid(2));
    DefineTexto(campo("paremail"), dados.Email);
    DefineTexto(campo("parcep"), ExtraiDigitos(dados.Cep));
    DefineTexto(campo("parbai"), dados.Bairro);
    // The name is compared exactly as imported, accents and case included, unlike the comparison
    // in TBuscadorEndereco.
    campo("parmuncod")
        .SetAsInteger(RetornaValorSQL(QStringLiteral("select muncod from mun where mundes =:0 "
                                                     "and munufsigla = :1"),
                                      VarArrayOf({Variant(dados.Municipio), Variant(dados.UF)}))
                          .AsInteger());
    // After the code: changing it empties its descriptions.
    const QStringList descricoes{dados.Municipio, dados.UF};
    // The controls are matched by position, name first and UF second; a shorter list fills fewer
    // and further controls are left alone.
    for (int i = 0; i < opcoes.DescricoesMunicipio.size() && i < descricoes.size(); ++i)
        DefineTextoControle(opcoes.DescricoesMunicipio[i], descricoes[i]);
    campo("parpaiscod").SetAsInteger(CodigoPaisBrasil());
    if (opcoes.DataAbertura) {
        QDateTime abertura;
        // A date that cannot be read leaves the column as it was, without a message.
        if (TryStrToDateTime(dados.DtAbertura.trimmed(), abertura))
            campo("par_dt_abertura_sefaz").SetAsDateTime(abertura);
    }
}

bool ConsultaReceitaParceiro(TDataSet &par, const TImportacaoReceita &opcoes)
{
    const QString documento = par.FieldByName(QStringLiteral("parcnpjcpf")).AsString();
    if (!DocumentoConsultavelReceita(documento))
        return false;
    // The row's state is tested after the dialog closes, because events handled while it was open
    // may have ended the editing.
    if (const std::optional<TDadosReceita> dados = ConsultaDadosReceita(documento);
        dados && EditandoOuInserindo(&par))
        ImportaDadosReceita(par, *dados, opcoes);
    return true;
}
