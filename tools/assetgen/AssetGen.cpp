// assetgen: makes the game's bodies (robots, enemies, cars, the transformation) and their clips
// and writes them as glTF files under the folder given (the repository's assets/models).
//
//     build/release/tools/assetgen/gearshift_assetgen assets/models
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "tools/assetgen/Bodies.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: gearshift_assetgen OUTPUT_FOLDER\n";
        return 2;
    }
    const std::filesystem::path out = argv[1];
    for (const assetgen::Body& body : assetgen::AllBodies()) {
        const std::filesystem::path file = out / (body.name + ".gltf");
        std::filesystem::create_directories(file.parent_path());
        std::ofstream f(file, std::ios::binary);
        f << assetgen::WriteGltf(body);
        if (!f) {
            std::cerr << "cannot write " << file << "\n";
            return 1;
        }
        std::cout << file.string() << "\n";
    }
    return 0;
}
