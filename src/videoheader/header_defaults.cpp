// The default tree of a new header: sections, records, default texts and the
// CR LF text nodes that put one element on each line of the stored header.
// The irregular line breaks are part of the stored format; readers of older
// files compare against them, so they are kept exactly.
#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

#include "core/globals.h"
#include "core/kavelund_procedures.h"
#include "core/station_settings.h"
#include "core/text_utils.h"
#include "core/time_utils.h"
#include "platform/clock.h"
#include "videoheader/cls_xml_header.h"
#include "videoheader/header_guard.h"
#include "videoheader/xml_document.h"

namespace {

using pugi::xml_node;

// Appends an element with its text (none for the empty text).
xml_node El(xml_node parent, const char* name, const QString& text = {}) {
  // Only non-empty text creates a text child, so El(parent, "x") leaves an empty element with no
  // text node; text goes through ToHeaderRepertoire, as it does in Let_Text.
  xml_node n = parent.append_child(name);
  if (!text.isEmpty()) kv::SetNodeText(n, kv::ToHeaderRepertoire(text));
  return n;
}
// Name overload for the built names lane_x_N and lane_y_N in Build_Kavelund.
xml_node El(xml_node parent, const std::string& name, const char* text) {
  return El(parent, name.c_str(), QString::fromLatin1(text));
}
xml_node El(xml_node parent, const char* name, const char* text) {
  return El(parent, name, QString::fromLatin1(text));
}

// Appends line breaks; adjacent breaks share one text node, as they do once
// the text is parsed again.
void Br(xml_node parent, int count = 1) {
  // A count of 2 builds "\r\n\r\n".
  std::string crlf;
  for (int i = 0; i < count; ++i) crlf += "\r\n";
  xml_node last = parent.last_child();
  // Example: Line leaves "\r\n" after an element; a following Br(parent, 2) extends that same node
  // to three breaks instead of adding a second text node.
  if (last.type() == pugi::node_pcdata) {
    last.set_value((std::string(last.value()) + crlf).c_str());
  } else {
    parent.append_child(pugi::node_pcdata).set_value(crlf.c_str());
  }
}

// An element followed by one line break.
xml_node Line(xml_node parent, const char* name, const QString& text = {}) {
  // The break goes into the parent after the element, not inside it.
  xml_node n = El(parent, name, text);
  Br(parent);
  return n;
}
xml_node Line(xml_node parent, const char* name, const char* text) {
  return Line(parent, name, QString::fromLatin1(text));
}

// Only the id attribute is set, e.g. id 3 gives id="3"; no line break is added, so callers add
// their own.
xml_node Record(xml_node parent, const char* name, int16_t id) {
  xml_node n = parent.append_child(name);
  n.append_attribute("id").set_value(std::to_string(id).c_str());
  return n;
}

// Returns empty text when no application object exists; completeBaseName drops only the last
// suffix, so "capture.v2.exe" gives "capture.v2".
QString ExeName() {
  if (!QCoreApplication::instance()) return {};
  return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

// Each dotted part is normalised through toInt: for a version "1.07", index 1 gives "7" and index
// 2, past the end, gives "0"; a non-numeric part also gives "0".
QString VersionPart(int index) {
  const QStringList parts = kVersion.split(u'.');
  return index < parts.size() ? QString::number(parts[index].toInt()) : QStringLiteral("0");
}

}  // namespace

void Cls_XML_header::Create_Header() {
  // A tree that did not build completely must never reach a file.
  m_Has_XML = false;
  // Guarded reports whether the lambda finished; on false the function returns before
  // DOM_serialize, leaving m_Has_XML false.
  const bool built = kvhdr::Guarded(QStringLiteral("Create_Header"), [&] {
    // Clearing the document first keeps repeated calls from stacking a second declaration, comment
    // and root.
    m_Doc.reset();
    xml_node decl = m_Doc.append_child(pugi::node_declaration);
    decl.append_attribute("version").set_value("1.0");
    decl.append_attribute("encoding").set_value("iso-8859-1");
    m_Doc.append_child(pugi::node_comment).set_value("XML file containing QDX QD3 header");
    xml_node root = m_Doc.append_child("QDX_header");
    try {
      // This break puts file_data on its own line after the opening root tag.
      Br(root);
      Build_File_Data(root);
      // Each optional section is built only when its member equals -1; the golf and Tassevik
      // sections also need their program flags, and the Kavelund section is nested under its flag.
      if (m_rgb == -1) {
        Build_RGB_Data(root);
        Br(root);
      }
      if (g_Program.Golf_Sections && m_Golfing == -1) {
        Build_Golf(root);
        Br(root);
      }
      if (g_Program.Kavelund_Section) {
        // This break is written whenever the Kavelund flag is set, even when m_Kavelund is not -1
        // and no section follows.
        Br(root);
        if (m_Kavelund == -1) {
          Build_Kavelund(root);
          Br(root);
        }
      }
      if (g_Program.Tassevik_Section && m_Tassevik == -1) {
        Build_Tassevik(root);
        Br(root);
      }
    } catch (...) {
      // The root joins the document only when complete.
      m_Doc.remove_child(root);
      throw;
    }
  });
  if (!built) return;
  // Serialisation runs only after a complete build, and m_Has_XML is set only once DOM_serialize
  // has returned.
  DOM_serialize();
  m_Has_XML = true;
}

void Cls_XML_header::Build_File_Data(xml_node root) {
  xml_node fd = El(root, "file_data");
  // The break inside the section puts its first child on a new line.
  Br(fd);
  Line(fd, "my_filename", g_Capture.Capture_File_Name);
  Line(fd, "update_program", "program name");
  // Two-digit year and 24-hour time.
  Line(fd, "creation_date", kv::SystemClock().Now().toString(QStringLiteral("yy-MM-dd HH:mm:ss")));
  Line(fd, "update_date", "not updated");
  Line(fd, "last_capture_time", "0000");
  Line(fd, "last_append_time");
  Line(fd, "num_streams", "1");
  for (const char* name : {"frame_header_size", "num_frames", "num_segments", "timing_bias"})
    Line(fd, name, "000");
  Line(fd, "b_rotated", "f");
  Line(fd, "comp_name", g_Program.Computer_Name);
  Line(fd, "comp_captureinfo", "Unknown capture info!");
  Line(fd, "capture_sample_size", "Unknown capture info!");
  Line(fd, "comp_cpuinfo", g_Program.CPU_Info);
  Line(fd, "comp_cpubitness", g_Program.CPU_Bitness);
  Line(fd, "comp_physram", g_Program.Total_Memory);
  Line(fd, "comp_osbitness", g_Program.OS_Bitness);
  Line(fd, "capture_property", g_Capture.Capture_Info);
  Line(fd, "selected_crop");
  Line(fd, "capture_source");
  Line(fd, "actual_sample", g_Capture.Capture_Rate_Info);
  Line(fd, "comp_manufacturer_model", g_Program.Manufacturer_Model);
  Line(fd, "phidget_serial", g_Capture.Phidget_Serial);
  Line(fd, "prog_id", g_Program.Product_Name);
  Line(fd, "exe_name", ExeName());
  Line(fd, "prog_version", g_Program.Compiled ? "Compiled" : "Development");
  Line(fd, "prog_major", VersionPart(0));
  Line(fd, "prog_minor", VersionPart(1));
  Line(fd, "prog_revision", VersionPart(2));
  Line(fd, "compile_date", kCompileDate);
  Line(fd, "computer_uptime", Non_dependant::Tick_Count_Text());
  Line(fd, "program_uptime", Module_Kavelund::Get_Program_Uptime());
  Line(fd, "exe_filedate", Non_dependant::FileDate());
  Line(fd, "os_version", g_Program.OS_Caption);
  for (const char* name : {"subject_name", "file_comment1", "file_comment2", "file_comment3",
                           "file_comment4", "file_comment5"})
    Line(fd, name, "0000");
  Line(fd, "specapp1");
  Line(fd, "specapp2");
  for (const char* name : {"hdr_spare1", "hdr_spare2", "hdr_spare3", "hdr_spare4", "hdr_spare5"})
    Line(fd, name, "0000");
  // Stream headers 1 and 2 go inside file_data, not the root, and only when golf sections are
  // enabled.
  if (g_Program.Golf_Sections) {
    Build_Stream_Header(fd, 1);
    Build_Stream_Header(fd, 2);
  }
}

void Cls_XML_header::Build_RGB_Data(xml_node root) {
  xml_node r = El(root, "RGB_data");
  Br(r);
  Line(r, "RGB_X", "000");
  // El without a break: RGB_Y and RGB_image_size share one line in the stored text.
  El(r, "RGB_Y", "000");
  Line(r, "RGB_image_size", "0000000");
  Line(r, "RGB_max_seen_size", "0000000");
  Line(r, "RGB_comp_threshold", "0000000");
  Line(r, "RGB_compressed_max_size", "0000000");
  Line(r, "RGB_compressed_buffer_size", "0000000");
  Line(r, "RGB_compressed_min_size", "99999999");
  Line(r, "RGB_sample_size", "0000000");
  Line(r, "RGB_interlaced", "Y");
  Line(r, "RGB_rotated", "Y");
  Line(r, "RGB_preview_on", "Y");
  Line(r, "RGB_fourcc", "none");
  Line(r, "RGB_JPEG_Codec", "none");
  Line(r, "RGB_fps", "000");
  Line(r, "RGB_JPEG_Quality", "0000");
  // The last element has no break of its own; Br(r, 2) then adds one text node with two breaks
  // that closes the section.
  El(r, "RGB_JPEG_Quality_num_reduced", "0000");
  Br(r, 2);
}

void Cls_XML_header::Build_Stream_Header(xml_node parent, int16_t stream) {
  // The record is appended before Guarded runs and Guarded's result is ignored, so a failure
  // leaves a partly filled stream_header in place and building continues.
  xml_node s = Record(parent, "stream_header", stream);
  kvhdr::Guarded(QStringLiteral("Build_Stream_Header"), [&] {
    Br(s);
    Line(s, "b_stream_active", "f");
    Line(s, "b_stream_rotated", "f");
    Line(s, "stream_type", "xxx");
    Line(s, "offset_fields", "000");
    Line(s, "sel_start", "000");
    Line(s, "sel_end", "000");
    Line(s, "camera_pos", "xxxxx");
    Line(s, "b_model_active", "f");
    Line(s, "model_filename", "xxx");
    Line(s, "model_speed", "999");
    for (const char* name :
         {"selrect_top", "selrect_bottom", "selrect_left", "selrect_right", "model_file"})
      Line(s, name, "000");
    Line(s, "b_model_flipped", "f");
    for (const char* name :
         {"model_x_offset", "model_y_offset", "model_size_factor", "camera_ID", "stream_spare1",
          "stream_spare2", "stream_spare3", "stream_spare4", "stream_spare5"})
      Line(s, name, "000");
  });
}

void Cls_XML_header::Build_Golf(xml_node root) {
  xml_node g = El(root, "golf");
  Br(g);
  Line(g, "player_name", "xxx");
  Line(g, "venue_name", "xxx");
  Line(g, "player_comment", "xxx");
  Create_Grade_Record(g);
  Br(g);
  Line(g, "impact_field", "000");
  Line(g, "must_print");
  Line(g, "top_field", "000");
  Line(g, "b_has_weightdata", "f");
  Line(g, "trimmed_start_field", "000");
  Line(g, "trimmed_end_field", "000");
  El(g, "selection_box");
  // selection_box stays empty; the three breaks after it form one text node.
  Br(g, 3);
  xml_node anim = El(g, "animated_file");
  // animated_file gets no line breaks: its two elements and the 150 empty anp_line records, ids 1
  // to 150, are written back to back.
  El(anim, "anp_file_name", "000");
  El(anim, "anp_file_lines", "000");
  for (int16_t i = 1; i <= 150; ++i) Record(anim, "anp_line", i);
  xml_node objects = El(g, "graph_objects");
  // 25 graph_object records, ids 1 to 25, each with its own breaks.
  for (int16_t i = 1; i <= 25; ++i) Build_Graph_Object(objects, i);
}

void Cls_XML_header::Create_Grade_Record(xml_node parent) {
  xml_node gr = El(parent, "grade_record");
  // No leading break here, so b_grade_active sits on the line of the opening tag; graded_at holds
  // one space, which counts as non-empty text in El, and has no break after it.
  kvhdr::Guarded(QStringLiteral("Create_Grade_Record"), [&] {
    Line(gr, "b_grade_active", "f");
    El(gr, "graded_at", " ");
    for (const char* name : {"slice_grade", "direction_grade", "top_grade", "toe_grade"})
      Line(gr, name, "99");
    Line(gr, "club_used", "xx");
    Line(gr, "grade_comment", "xxx");
  });
}

void Cls_XML_header::Build_Graph_Object(xml_node parent, int16_t number) {
  xml_node o = Record(parent, "graph_object", number);
  Br(o);
  Line(o, "obj_type", "000");
  Line(o, "layer", "0");
  Line(o, "filled", "f");
  Line(o, "color", "00000");
  Line(o, "linetype", "0");
  Line(o, "linewidth", "0");
  for (const char* name :
       {"x1", "y1", "x2", "y2", "x3", "y3", "x4", "y4", "x5", "y5", "x6", "y6", "spare1", "spare2"})
    Line(o, name, "000");
}

void Cls_XML_header::Build_Kavelund(xml_node root) {
  xml_node k = El(root, "kavelund");
  Br(k);
  Line(k, "is-Kavelund", "y");
  Line(k, "marathon_mode", kv::Station().Marathon_Mode ? "y" : "n");
  for (const char* name : {"goal_x_1", "goal_y_1", "goal_x_2", "goal_y_2"}) Line(k, name, "000");
  // Lanes 0 to 15 inclusive give 16 x/y pairs, each element on its own line; El and Br are used
  // because the names are built strings.
  for (int lane = 0; lane <= 15; ++lane) {
    El(k, "lane_x_" + std::to_string(lane), "000");
    Br(k);
    El(k, "lane_y_" + std::to_string(lane), "000");
    Br(k);
  }
  Line(k, "event_name", "nnn");
  Line(k, "b_lanes_visible", "t");
  for (const char* name : {"b_lanes_flipped", "b_lanes_locked", "b_lanes_reversed"})
    Line(k, name, "f");
  Line(k, "num_lanes", "0");
  Line(k, "b_show_goalline", "f");
  Line(k, "num_heats", "1");
  Line(k, "start_lane", "1");
  // One heat record with id 1, matching the num_heats default of "1".
  Build_Heat_Data(k, 1);
  Br(k);
}

void Cls_XML_header::Build_Heat_Data(xml_node parent, int16_t heat) {
  xml_node h = Record(parent, "heat_record", heat);
  Br(h);
  Line(h, "heat_ID");
  Line(h, "heat_comment");
  Line(h, "start_local_mill", "000");
  Line(h, "start_pc_mill", "000");
  Line(h, "start_hdmi_events", "000000");
  Line(h, "heat_correction_mill", "000");
  // The closing comment is placed here first and moved behind the lane
  // records; the line break of its first place stays.
  Br(h);
  // Each lane_record is followed by a break in the heat; the record is the last child then, so
  // each Br starts a new text node.
  for (int16_t lane = 0; lane <= 15; ++lane) {
    Build_Lane_Result(h, lane);
    Br(h);
  }
  // This second heat_comment holds "nnn"; the one written earlier stays empty.
  Line(h, "heat_comment", "nnn");
}

void Cls_XML_header::Build_Lane_Result(xml_node parent, int16_t lane) {
  xml_node l = Record(parent, "lane_record", lane);
  Br(l);
  // heat_time_mill has no break, so it shares a line with click_time_mill.
  El(l, "heat_time_mill", "000");
  Line(l, "click_time_mill", "000");
  // goal_field is placed twice; its first line break stays before it.
  Br(l);
  Line(l, "goal_field", "000");
}

void Cls_XML_header::Build_Tassevik(xml_node root) {
  // No break after the opening tag, so hova_event sits on its line.
  xml_node t = El(root, "tassevik");
  Line(t, "hova_event", "Hova event name");
  Line(t, "hova_heat_ID", "Hova heat ID");
  Line(t, "hova_heat_name", "Hova heat name");
  Line(t, "hova_heat_length", "000");
  Line(t, "hova_goal_finish", "Hova goal finish");
  Line(t, "hova_goal_split", "Hova goal split");
  Line(t, "hova_start_datetime", "hova start date time");
  // These three hold their own names as text.
  Line(t, "hova_start_local_mill", "hova_start_local_mill");
  Line(t, "hova_start_HDMI_events", "hova_start_HDMI_events");
  Line(t, "hova_start_PC_mill", "hova_start_PC_mill");
  for (const char* name : {"hova_goal_time_offset", "hova_split_time_offset", "hova_box_delay"})
    Line(t, name, "0000");
  for (const char* name : {"hova_split_firewire_ID", "hova_goal_firewire_ID", "hova_ph_serial"})
    Line(t, name, "000");
  for (int16_t id = 1; id <= 8; ++id) {
    // The break counts add up: the single break after one box and the three before the next merge
    // into one text node of four breaks; before box 1 the three merge with the break after
    // hova_ph_serial, also giving four.
    Br(t, 3);
    xml_node b = Record(t, "box", id);
    // The box gets no leading break, so dog_name shares the line of its opening tag.
    Line(b, "dog_name", "dog name");
    Line(b, "dog_weight", "dog weight");
    for (const char* name : {"dog_heat_time", "dog_heat_click_time", "dog_heat_frame",
                             "dog_split_time", "dog_split_click_time", "dog_split_frame"})
      Line(b, name, "000000");
    Line(b, "dog_heat_rank", "00");
    Line(b, "dog_split_rank", "00");
    Line(b, "dog_dead_heat", "f");
    Line(b, "dog_heat_spare1", "00000");
    Line(b, "dog_heat_spare2", "00000");
    Br(t);
  }
}
