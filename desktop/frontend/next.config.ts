import type { NextConfig } from "next";

// The program carries the exported files inside itself, so the page must be static and self-contained.
const nextConfig: NextConfig = {
  output: "export",
  images: { unoptimized: true },
  reactStrictMode: true,
  poweredByHeader: false,
};

export default nextConfig;
