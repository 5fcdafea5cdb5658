#pragma once
// The declarative view layer. Include this one header.
//
// Example: a view with state, a lazy list keyed by id, a sheet and a hosted editor.
//
//     class Notes : public ui::View {
//     public:
//         explicit Notes(Store& store) : store_(store) { observe(store); }  // evaluated on change
//         ui::Element body() override {
//             using namespace ui;
//             auto list = ScrollReader([this](const ScrollProxy& proxy) {
//                 return ScrollView(LazyVStack({.spacing = 0}, store_.items(),
//                     [](const Note& n) { return n.id; },
//                     [this](const Note& n) {            // row objects kept by id while shown,
//                         return embed<NoteRow>(n.id, {n}).id(n.id);   // given their inputs
//                     }))
//                     .onAppear([proxy, this] {
//                         if (!store_.items().empty()) proxy.scrollTo(store_.items()[0].id);
//                     });
//             });
//             auto editor = TextEditor({.text = draft_.binding(),
//                                       .focused = focused_.binding(),
//                                       .placeholder = "Write",
//                                       .font = Font::custom("PingFang SC", 17)})
//                               .frame(std::nullopt, 40)
//                               .accessibilityIdentifier("editor");
//             return VStack({.spacing = 0}, {
//                        list,
//                        HStack({editor,
//                                Button(Image("Send").resizable().frame(34, 34),
//                                       [this] { store_.add(*draft_); draft_ = ""; })
//                                    .disabled(draft_->empty())}),
//                    })
//                 .background(Fill(Color::named("Main-BG")).ignoresSafeArea())
//                 .onChange(*draft_, [this](const std::string& t) { grow(t); })
//                 .sheet(showSettings_.binding(), [](const DismissAction& dismiss) {
//                     return Button("Done", [dismiss] { dismiss(); });
//                 });
//         }
//     private:
//         void grow(const std::string& text) { /* measure, resize the editor */ }
//         Store& store_;
//         ui::State<std::string> draft_{""};
//         ui::FocusState focused_{false};
//         ui::State<bool> showSettings_{false};
//     };
//
// Run it: ui::Window window(std::make_unique<Notes>(store)); window.show();
// Test it: ui::TestHost host; host.show<Notes>(store); host.type(ui::byId("editor"), "hi");

#include "platform/ui/controls/Controls.hpp"
#include "platform/ui/controls/FileImporter.hpp"
#include "platform/ui/controls/Picker.hpp"
#include "platform/ui/controls/SearchField.hpp"
#include "platform/ui/controls/TextEditor.hpp"
#include "platform/ui/core/Alert.hpp"
#include "platform/ui/core/Animation.hpp"
#include "platform/ui/core/Color.hpp"
#include "platform/ui/core/Element.hpp"
#include "platform/ui/core/Environment.hpp"
#include "platform/ui/core/Font.hpp"
#include "platform/ui/core/Geometry.hpp"
#include "platform/ui/core/Gesture.hpp"
#include "platform/ui/core/RowRevisions.hpp"
#include "platform/ui/core/Shape.hpp"
#include "platform/ui/core/State.hpp"
#include "platform/ui/core/Transition.hpp"
#include "platform/ui/core/View.hpp"
#include "platform/ui/drawing/Assets.hpp"
#include "platform/ui/drawing/Image.hpp"
#include "platform/ui/drawing/Material.hpp"
#include "platform/ui/drawing/ProgressView.hpp"
#include "platform/ui/drawing/Text.hpp"
#include "platform/ui/host/Host.hpp"
#include "platform/ui/host/Window.hpp"
#include "platform/ui/hosted/HostedWidget.hpp"
#include "platform/ui/layout/AlignmentGuide.hpp"
#include "platform/ui/layout/GeometryReader.hpp"
#include "platform/ui/layout/Navigation.hpp"
#include "platform/ui/layout/ScrollView.hpp"
#include "platform/ui/layout/Spacer.hpp"
#include "platform/ui/layout/Stack.hpp"
