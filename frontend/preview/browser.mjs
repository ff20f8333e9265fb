// Debian's Chromium, headless, with a 1280x800 page that reports script errors.
import { chromium } from 'playwright-core'

export async function openPreviewPage() {
  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--no-first-run'],
  })
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 } })
  page.on('pageerror', (error) => console.error('page error:', error))
  return { browser, page }
}
