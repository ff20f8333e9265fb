// Debian's Chromium, headless, and a 1280x800 page of it that reports script errors.
import { chromium } from 'playwright-core'

export function launchPreviewBrowser() {
  return chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--no-first-run'],
  })
}

export async function openPreviewPage() {
  const browser = await launchPreviewBrowser()
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 } })
  page.on('pageerror', (error) => console.error('page error:', error))
  return { browser, page }
}
